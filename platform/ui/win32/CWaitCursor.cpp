#include "platform/ui/CWaitCursor.h"

#include "platform/ui/win32/WaitCursor.h"

namespace parvex {
namespace {

// The wait cursors alive, on the dialogs' thread; the cursor before the first of them.
int waiting = 0;
HCURSOR before = nullptr;

}  // namespace

namespace win32 {

bool WaitCursorShown() {
    return waiting > 0;
}

HCURSOR WaitCursor() {
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
}

}  // namespace win32

CWaitCursor::CWaitCursor() {
    const HCURSOR previous = SetCursor(win32::WaitCursor());
    if (waiting++ == 0) {
        before = previous;
    }
}

// The last one gives the pointer back to the window under it, which sets its own cursor as
// it would on the next move of the mouse.
CWaitCursor::~CWaitCursor() {
    if (--waiting > 0) {
        return;
    }
    SetCursor(before);
    POINT pointer;
    if (!GetCursorPos(&pointer)) {
        return;
    }
    HWND under = WindowFromPoint(pointer);
    if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
        const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(pointer.x, pointer.y));
        SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(hit, WM_MOUSEMOVE));
    }
}

}  // namespace parvex
