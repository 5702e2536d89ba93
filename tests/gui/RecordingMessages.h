#pragma once

#include <QStringList>

#include "platform/ui/MessageBox.h"

namespace parvex::test {

// Notes every message a dialog would show, instead of showing it.
class RecordingMessages final : public MessageSink {
public:
    void Show(QWidget*, const CString& text, const CString& caption) override {
        shown << text;
        captions << caption;
    }
    QStringList shown;
    QStringList captions;
};

}  // namespace parvex::test
