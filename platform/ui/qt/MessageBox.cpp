/*
 * Shows messages in a modal Qt box, so Show returns only once the box is closed; ScreenMessages
 * hands out one shared sink, made on first use.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>

namespace parvex {
namespace {

class ScreenMessageSink final : public MessageSink {
public:
    void Show(HWND owner, const CString& text, const CString& caption) override {
        QMessageBox box(QMessageBox::NoIcon, QString(caption), QString(text), QMessageBox::Ok,
                        owner);
        box.exec();
    }
};

}  // namespace

MessageSink& ScreenMessages() {
    static ScreenMessageSink sink;
    return sink;
}

}  // namespace parvex
