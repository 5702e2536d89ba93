/*
 * Forwards window operations to the Win32 call for each one on m_hWnd. Every method tests the
 * handle first, so with no window attached the setters do nothing and the queries answer FALSE or
 * an empty text. Text crosses the boundary as UTF-16.
 */
#include "platform/ui/CWnd.h"

#include <string>

#include "platform/ui/win32/WideText.h"

namespace parvex {

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return m_hWnd ? ::EnableWindow(m_hWnd, bEnable) : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd ? ::IsWindowEnabled(m_hWnd) : FALSE;
}

void CWnd::SetWindowText(const CString& text) {
    if (m_hWnd) {
        ::SetWindowTextW(m_hWnd, text.GetWide());
    }
}

// Unit for unit, unpaired surrogates included: a name typed or pasted comes back as it is.
void CWnd::GetWindowText(CString& text) const {
    text.Empty();
    if (!m_hWnd) {
        return;
    }
    // The extra unit is room for the terminator GetWindowTextW writes; its return value leaves
    // that out and trims the buffer. A text of five units is read into six and cut back to five.
    std::wstring units(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    units.resize(static_cast<std::size_t>(
        ::GetWindowTextW(m_hWnd, units.data(), static_cast<int>(units.size()))));
    text = win32::FromWide(units);
}

void CWnd::SetFocus() {
    if (m_hWnd) {
        ::SetFocus(m_hWnd);
    }
}

void CWnd::SetSel(int start, int end) {
    if (m_hWnd) {
        ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
}

void CWnd::ReplaceSel(const CString& text, BOOL bCanUndo) {
    if (m_hWnd) {
        ::SendMessageW(m_hWnd, EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(text.GetWide()));
    }
}

}  // namespace parvex
