#pragma once

#include "platform/ui/Win.h"

namespace parvex {

// Where a dialog's messages go. The real one shows a plain message box: the text, one "OK"
// button, no icon. Tests pass a recorder instead.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Show(HWND owner, const CString& text, const CString& caption) = 0;
};

// Message boxes on the screen, modal over their owner.
MessageSink& ScreenMessages();

}  // namespace parvex
