#include "platform/ui/MessageBox.h"

namespace parvex {
namespace {

// A plain message box: the text, one OK, no icon, modal over its owner.
class ScreenMessageSink final : public MessageSink {
public:
    void Show(HWND owner, const CString& text, const CString& caption) override {
        ::MessageBoxW(owner, text.GetWide(), caption.GetWide(), MB_OK);
    }
};

}  // namespace

MessageSink& ScreenMessages() {
    static ScreenMessageSink sink;
    return sink;
}

}  // namespace parvex
