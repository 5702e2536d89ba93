/*
 * Gives the dialog tests a real window to act on and a way to let its messages run. A test builds
 * a KitDialog on one of the two layouts, sets the hooks it wants, shows it and pumps; a control's
 * notification goes through the message map to a private handler, which calls the hook if one is
 * set. The two pumps dispatch directly, without the dialog's own routing, so pre-translation and
 * the dialog manager's keys need a modal loop or RouteMessage.
 */
#include "tests/windows/ui/UiTesting.h"

namespace parvex::test {

void PumpUntil(const std::function<bool()>& done) {
    MSG message;
    while (!done()) {
        // GetMessageW gives 0 for WM_QUIT and -1 for an error. The wait then ends with the
        // condition still false, so a return alone does not prove it.
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

const DialogTemplate& SmallTemplate() {
    static const DialogTemplate small{
        "Kit \u00e9preuve",
        200,
        124,
        {
            {kList, ControlKind::ListView, "", 7, 7, 186, 60, LVS_SINGLESEL | WS_TABSTOP},
            {kEdit, ControlKind::Edit, "", 7, 72, 120, 14, WS_BORDER | WS_TABSTOP},
            {kBareEdit, ControlKind::Edit, "", 7, 88, 120, 14, WS_TABSTOP},
            {kRun, ControlKind::PushButton, "Run", 140, 72, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {kOff, ControlKind::PushButton, "Off", 140, 88, 50, 14, WS_DISABLED | WS_TABSTOP},
            {-1, ControlKind::Static, "Left", 7, 108, 40, 8, 0},
            {-1, ControlKind::Static, "Right", 50, 108, 40, 8, SS_RIGHT},
            {kCentred, ControlKind::Static, "A & B", 93, 108, 40, 8, SS_CENTER},
            {-1, ControlKind::Icon, "", 170, 104, 21, 20, 0},
        }};
    return small;
}

const DialogTemplate& LargeTemplate() {
    static const DialogTemplate large{
        "Parvex",
        740,
        440,
        {
            {kList, ControlKind::ListView, "", 7, 27, 726, 388, WS_TABSTOP},
            {kEdit, ControlKind::Edit, "", 63, 7, 166, 14, WS_BORDER | WS_TABSTOP},
            {kBareEdit, ControlKind::Edit, "", 354, 7, 166, 14, WS_BORDER | WS_TABSTOP},
            {-1, ControlKind::Static, "Secondary", 301, 9, 49, 8, SS_RIGHT},
            {-1, ControlKind::Static, "Primary", 10, 8, 49, 8, SS_RIGHT},
            {kRun, ControlKind::PushButton, "START", 683, 7, 50, 14, WS_TABSTOP},
            {kOff, ControlKind::PushButton, "Copy", 683, 419, 50, 14, WS_TABSTOP | WS_DISABLED},
        }};
    return large;
}

void KitDialog::Show() {
    Create();
    ShowWindow(m_hWnd, SW_SHOW);
    // UpdateWindow sends the first paint at once; the pump then handles what creation and showing
    // left in the queue.
    UpdateWindow(m_hWnd);
    PumpWaiting();
}

void KitDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kList, list);
    DDX_Text(pDX, kEdit, text);
}

std::span<const MessageMapEntry> KitDialog::GetMessageMap() const {
    // Static, because the span handed back only refers to the entries.
    static const MessageMapEntry map[] = {
        OnClicked(kRun, &KitDialog::OnRun),
        OnNotify(LVN_ITEMCHANGED, kList, &KitDialog::OnListItemChanged),
        OnNotify(LVN_ITEMACTIVATE, kList, &KitDialog::OnListItemActivate),
    };
    return map;
}

void KitDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    if (onSysCommand) {
        onSysCommand(nID, lParam);
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void KitDialog::OnClose() {
    if (onClose) {
        onClose();
    } else {
        CDialog::OnClose();
    }
}

void KitDialog::OnRun() {
    if (onRun) {
        onRun();
    }
}

void KitDialog::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    if (onItemChanged) {
        // LVN_ITEMCHANGED comes with an NMLISTVIEW, whose first member is the NMHDR passed here,
        // so the cast reaches the whole record.
        onItemChanged(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
    }
    *pResult = 0;
}

void KitDialog::OnListItemActivate(NMHDR* pNMHDR, LRESULT* pResult) {
    if (onItemActivate) {
        onItemActivate(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
    }
    *pResult = 0;
}

CString TextOf(HWND window) {
    std::wstring units(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length may be larger than the text, so the string is cut to the count copied.
    // For "Run" the buffer holds 4 units, 3 are copied and the terminator goes.
    units.resize(static_cast<std::size_t>(
        GetWindowTextW(window, units.data(), static_cast<int>(units.size()))));
    return CString(std::u16string(units.begin(), units.end()));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace parvex::test
