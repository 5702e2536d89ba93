// The kit's tests on the Win32 side: input as the system delivers it, through the same
// routing as the dialogs' own loops, under wine with a display.

#include <random>
#include <set>
#include <string>

#include "tests/kit/Driver.h"

namespace parvex::test {
namespace {

// One queued message, routed as a dialog's loop routes it.
void Route(MSG& message) {
    HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // A message the dialog takes must not be dispatched as well, or it would be handled twice.
    // Thread timer messages have no window; dispatching them is what calls Tick.
    if (CDialog* dialog = CDialog::FromHandle(root); dialog && dialog->RouteMessage(message)) {
        return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, int ms) {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        if (::GetTickCount64() > deadline) {
            return false;
        }
        MSG message;
        bool any = false;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            Route(message);
            // Asked after each message, so the wait ends at the first one that makes the condition
            // true and leaves the rest queued.
            if (done()) {
                return true;
            }
        }
        // Sleeps only when the queue was empty: up to 10 ms, less if a message comes. The short
        // limit lets a condition that changes without a message be noticed.
        if (!any) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

void Show(CDialog& dialog) {
    ::ShowWindow(dialog.m_hWnd, SW_SHOW);
    ::UpdateWindow(dialog.m_hWnd);
}

void Click(CDialog& dialog, int id) {
    ::SendMessageW(dialog.GetDlgItem(id)->m_hWnd, BM_CLICK, 0, 0);
}

// The keys are posted, not sent, so that they pass through a message loop and its routing. Nothing
// has happened yet on return: the caller has to pump, for example with WaitFor.
void PressEnter(CDialog& dialog, int id) {
    HWND control = dialog.GetDlgItem(id)->m_hWnd;
    ::SetFocus(control);
    ::PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(control, WM_KEYUP, VK_RETURN, 1 | (1u << 30) | (1u << 31));
}

namespace {

struct Waiting {
    std::function<void(CDialog&)> act;
    std::set<HWND> before;  // the dialogs open when the wait began
    int ticks = 0;
    UINT_PTR timer = 0;
};
// At most one wait is current; Tick and FindNew reach it through this pointer, which owns it.
Waiting* waiting = nullptr;

BOOL CALLBACK FindNew(HWND window, LPARAM found) {
    // A dialog created but not yet shown is passed over and found on a later tick.
    if (CDialog::FromHandle(window) && ::IsWindowVisible(window) &&
        !waiting->before.count(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK Note(HWND window, LPARAM before) {
    if (CDialog::FromHandle(window)) {
        reinterpret_cast<std::set<HWND>*>(before)->insert(window);
    }
    return TRUE;
}

// A thread timer: its tick is dispatched by whichever loop runs, the modal dialog's included.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!waiting) {
        return;
    }
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindNew, reinterpret_cast<LPARAM>(&found));
    // At 10 ms a tick, 3000 ticks are at least 30 s; the last one falls through with nothing
    // found, and the wait ends without calling `act`.
    if (!found && ++waiting->ticks < 3000) {
        return;
    }
    Waiting* done = waiting;
    // Cleared before `act` runs, since `act` may pump messages or call OnNextDialog for a further
    // dialog; the local pointer keeps this wait alive until `act` returns.
    waiting = nullptr;
    ::KillTimer(nullptr, done->timer);
    if (found) {
        done->act(*CDialog::FromHandle(found));
    }
    delete done;
}

}  // namespace

void OnNextDialog(std::function<void(CDialog&)> act) {
    auto* next = new Waiting{std::move(act), {}, 0, 0};
    ::EnumThreadWindows(::GetCurrentThreadId(), Note, reinterpret_cast<LPARAM>(&next->before));
    delete waiting;
    waiting = next;
    waiting->timer = ::SetTimer(nullptr, 0, 10, Tick);
}

bool InsideWorkArea(CDialog& dialog) {
    RECT frame;
    ::GetWindowRect(dialog.m_hWnd, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(dialog.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& room = monitor.rcWork;
    return frame.left >= room.left && frame.top >= room.top && frame.right <= room.right &&
           frame.bottom <= room.bottom;
}

CString ScratchProfile() {
    std::random_device random;
    // A key path under HKEY_CURRENT_USER, where RemoveScratchProfile deletes it; two random
    // numbers keep runs apart.
    return CString::Format("Software\\Parvex tests\\%u-%u", random(), random());
}

void RemoveScratchProfile(const CString& place) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, place.GetWide());
}

}  // namespace parvex::test
