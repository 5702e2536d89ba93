#pragma once

#include "platform/ui/Win.h"

namespace parvex {

// A window or control the dialogs act on: enabled or not, with a text. The dialog keeps one
// for each of its controls (GetDlgItem); it does not own the window it stands for.
class CWnd {
public:
    explicit CWnd(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const;
    void SetFocus();
    // An edit box's selection, from `start` to before `end` (-1: to the end), and typing over
    // it; `bCanUndo` lets Undo bring back what was there.
    void SetSel(int start, int end);
    void ReplaceSel(const CString& text, BOOL bCanUndo = FALSE);

    HWND m_hWnd;
};

}  // namespace parvex
