#pragma once

#include <QStringList>

#include "platform/ui/MessageBox.h"

namespace parvex::test {

// Notes every message a dialog would show, instead of showing it.
class RecordingMessages final : public MessageSink {
public:
    void Show(HWND, const CString& text, const CString& caption) override {
        shown << QString(text);
        captions << QString(caption);
    }
    QStringList shown;
    QStringList captions;
};

}  // namespace parvex::test
