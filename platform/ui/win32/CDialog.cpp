// The dialog over the system's dialog manager: the template becomes an in-memory dialog
// resource, so Windows makes the controls and converts the dialog units itself, and the
// dialog's messages reach the message map through one dialog procedure.

#include "platform/ui/CDialog.h"

#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "platform/fs/Wtf8.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/win32/DialogResource.h"
#include "platform/ui/win32/ListAccess.h"
#include "platform/ui/win32/WaitCursor.h"
#include "platform/ui/win32/WideText.h"

namespace parvex {
namespace {

// Posted to the dialog when calls wait for it.
constexpr UINT kRunPostedCalls = WM_APP + 0x50;
// The dialog font's sizes tried, largest first, until the dialog fits its screen.
constexpr WORD kLargestPointSize = 8;
constexpr WORD kSmallestPointSize = 6;
constexpr wchar_t kDropProperty[] = L"Parvex.DropProcedure";

void InitCommonControls() {
    static const bool initialized = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)initialized;
}

RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

LONG Width(const RECT& rect) {
    return rect.right - rect.left;
}
LONG Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// While a message is handled: what GetMessageTime tells, put back for the one handled
// around it.
class HandlingScope {
public:
    HandlingScope(int& depth, LONG& time, LONG now)
        : depth_(depth), time_(time), outer_(std::exchange(time, now)) {
        ++depth_;
    }
    ~HandlingScope() {
        --depth_;
        time_ = outer_;
    }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

private:
    int& depth_;
    LONG& time_;
    LONG outer_;
};

// Marks the windows of our dialogs: another dialog's DWLP_USER is its own.
constexpr wchar_t kDialogProperty[] = L"Parvex.CDialog";

CDialog* DialogOf(HWND window) {
    return window ? reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
}

}  // namespace

// The procedures the system calls: the dialog's, and that of the controls files are dropped
// onto. Nothing thrown gets past them into the system.
struct DialogProcedure {
    static INT_PTR CALLBACK Dialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            SetPropW(window, kDialogProperty, reinterpret_cast<HANDLE>(lParam));
            return FALSE;  // the focus is given once OnInitDialog has run
        }
        if (message == WM_NCDESTROY) {
            RemovePropW(window, kDialogProperty);
        }
        CDialog* dialog = DialogOf(window);
        if (!dialog || dialog->probing_) {
            return FALSE;
        }
        try {
            return dialog->HandleMessage(message, wParam, lParam);
        } catch (...) {
            return FALSE;
        }
    }

    static LRESULT CALLBACK DropTarget(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto previous = reinterpret_cast<WNDPROC>(GetPropW(control, kDropProperty));
        if (message == WM_DROPFILES) {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            std::vector<std::string> paths;
            bool complete = true;
            try {
                const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
                for (UINT i = 0; i < count; ++i) {
                    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                    path.resize(
                        DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
                    paths.push_back(fs::ToWtf8(path));
                }
            } catch (...) {
                complete = false;  // out of memory before the dialog could be told: lost
            }
            DragFinish(drop);
            if (CDialog* dialog = DialogOf(GetParent(control)); dialog && complete) {
                dialog->DropFiles(GetDlgCtrlID(control), paths);
            }
            return 0;
        }
        if (message == WM_NCDESTROY) {
            RemovePropW(control, kDropProperty);
        }
        return CallWindowProcW(previous, control, message, wParam, lParam);
    }
};

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& control) {
    if (!control.m_hWnd) {
        if (CWnd* list = pDX->m_pDlgWnd->GetDlgItem(id)) {
            control.Attach(list->m_hWnd);
        }
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    CWnd* edit = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!edit) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        edit->GetWindowText(value);
    } else {
        edit->SetWindowText(value);
    }
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const CString& text) {
    if (!menu_) {
        return FALSE;
    }
    return ::AppendMenuW(menu_, nFlags, nIDNewItem,
                         (nFlags & MF_SEPARATOR) ? nullptr : text.GetWide());
}

DWORD CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return menu_ ? ::CheckMenuItem(menu_, nIDCheckItem, nCheck) : static_cast<DWORD>(-1);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return menu_ ? ::GetMenuState(menu_, nID, nFlags) : static_cast<UINT>(-1);
}

CString CMenu::GetMenuString(UINT nID, UINT nFlags) const {
    if (!menu_) {
        return {};
    }
    const int length = ::GetMenuStringW(menu_, nID, nullptr, 0, nFlags);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetMenuStringW(menu_, nID, text.data(), static_cast<int>(text.size()), nFlags)));
    return win32::FromWide(text);
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : template_(dialogTemplate),
      units_{LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())},
      parent_(pParentWnd) {}

CDialog::~CDialog() {
    {
        const std::lock_guard lock(postedLock_);
        postTarget_ = nullptr;
        posted_.clear();
    }
    if (m_hWnd) {
        // What derives from this dialog is gone: its window handles nothing from now on.
        SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        RemovePropW(m_hWnd, kDialogProperty);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

void CDialog::Create() {
    if (created_) {
        return;
    }
    InitCommonControls();
    // A dialog given no owner is owned by the main window, as message boxes are.
    HWND owner = parent_ ? parent_->m_hWnd : nullptr;
    if (CWnd* main = AfxGetMainWnd(); !owner && main && main != this) {
        owner = main->m_hWnd;
    }
    // Larger than the room on its screen, the dialog is made again in a smaller font.
    HWND window = nullptr;
    probing_ = true;
    for (WORD points = kLargestPointSize;; --points) {
        const std::vector<WORD> resource = win32::DialogResource(template_, points);
        window = CreateDialogIndirectParamW(
            GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(resource.data()), owner,
            &DialogProcedure::Dialog, reinterpret_cast<LPARAM>(this));
        if (!window) {
            probing_ = false;
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "The dialog could not be made");
        }
        if (points == kSmallestPointSize || FitsWorkArea(window)) {
            break;
        }
        DestroyWindow(window);
    }
    probing_ = false;
    created_ = true;
    ended_ = false;
    m_hWnd = window;
    // The controls in the template's order, which is the order the system made them in;
    // controls nothing refers to share one id, so they are known by that order alone.
    HWND child = GetWindow(window, GW_CHILD);
    for (const ControlTemplate& control : template_.controls) {
        HWND found = child && GetDlgCtrlID(child) == control.id ? child
                     : control.id != -1                         ? ::GetDlgItem(window, control.id)
                                                                : nullptr;
        controls_.push_back(std::make_unique<CWnd>(found));
        child = found ? GetWindow(found, GW_HWNDNEXT) : child;
    }
    FitToWorkArea();
    {
        const std::lock_guard lock(postedLock_);
        postTarget_ = window;
        if (!posted_.empty() && !postWaiting_) {
            postWaiting_ = PostMessageW(window, kRunPostedCalls, 0, 0) != FALSE;
        }
    }
    BOOL focusFirst = TRUE;
    Dispatch([&] { focusFirst = OnInitDialog(); });
    if (focusFirst && m_hWnd) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const HWND control = controls_[i]->m_hWnd;
            if ((template_.controls[i].styles & WS_TABSTOP) && control &&
                ::IsWindowEnabled(control)) {
                SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
                break;
            }
        }
    }
}

bool CDialog::FitsWorkArea(HWND window) const {
    RECT frame;
    GetWindowRect(window, &frame);
    const RECT room = WorkArea(window);
    return Width(frame) <= Width(room) && Height(frame) <= Height(room);
}

// The units the system used; where even the smallest font leaves the dialog larger than its
// screen's work area, each axis shrinks by a factor of its own and the controls move with it.
void CDialog::FitToWorkArea() {
    RECT unit{0, 0, 4, 8};
    MapDialogRect(m_hWnd, &unit);
    units_ = {static_cast<int>(unit.right), static_cast<int>(unit.bottom)};
    RECT frame;
    RECT client;
    GetWindowRect(m_hWnd, &frame);
    ::GetClientRect(m_hWnd, &client);
    const RECT room = WorkArea(m_hWnd);
    const LONG frameX = Width(frame) - Width(client);
    const LONG frameY = Height(frame) - Height(client);
    const LONG roomX = std::max<LONG>(1, Width(room) - frameX);
    const LONG roomY = std::max<LONG>(1, Height(room) - frameY);
    if (units_.X(template_.cx) > roomX) {
        units_.xNum = 4LL * roomX;
        units_.xDen = static_cast<long long>(template_.cx) * units_.baseX;
    }
    if (units_.Y(template_.cy) > roomY) {
        units_.yNum = 8LL * roomY;
        units_.yDen = static_cast<long long>(template_.cy) * units_.baseY;
    }
    if (units_.Scaled()) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const ControlTemplate& control = template_.controls[i];
            // An icon keeps its picture's size.
            const UINT keepSize = control.kind == ControlKind::Icon ? SWP_NOSIZE : 0;
            SetWindowPos(controls_[i]->m_hWnd, nullptr, units_.X(control.x), units_.Y(control.y),
                         units_.X(control.cx), units_.Y(control.cy),
                         SWP_NOZORDER | SWP_NOACTIVATE | keepSize);
        }
        // Centred again, as the system centred it at its first size.
        const LONG width = units_.X(template_.cx) + frameX;
        const LONG height = units_.Y(template_.cy) + frameY;
        SetWindowPos(m_hWnd, nullptr, room.left + (Width(room) - width) / 2,
                     room.top + (Height(room) - height) / 2, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    KeepInWorkArea();
}

void CDialog::KeepInWorkArea() {
    RECT frame;
    GetWindowRect(m_hWnd, &frame);
    const RECT room = WorkArea(m_hWnd);
    const LONG x =
        std::clamp(frame.left, room.left, std::max(room.left, room.right - Width(frame)));
    const LONG y = std::clamp(frame.top, room.top, std::max(room.top, room.bottom - Height(frame)));
    if (x != frame.left || y != frame.top) {
        SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

INT_PTR CDialog::DoModal() {
    const bool again = created_;
    try {
        Create();
    } catch (...) {
        return -1;
    }
    if (again) {
        ended_ = false;
    }
    // The owner takes no input while the dialog runs, and gets the activation back before
    // the dialog hides, so that no other program's window comes to the front.
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    const bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner) {
        ::EnableWindow(owner, FALSE);
    }
    modal_ = true;
    if (!ended_) {
        ShowWindow(m_hWnd, SW_SHOW);
    }
    MSG message;
    while (!ended_ && m_hWnd) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        if (got < 0) {
            break;
        }
        if (!RouteMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    modal_ = false;
    if (disabledOwner) {
        ::EnableWindow(owner, TRUE);
    }
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_HIDE);
    }
    return result_;
}

CDialog* CDialog::FromHandle(HWND window) {
    return window ? static_cast<CDialog*>(GetPropW(window, kDialogProperty)) : nullptr;
}

// The dialog's own pre-translation sees its messages first, as they came; then the dialog
// manager's keys (Tab, Enter as OK, Esc as Cancel, mnemonics).
bool CDialog::RouteMessage(MSG& message) {
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd)) {
        return false;
    }
    BOOL handled = FALSE;
    {
        const HandlingScope scope(handling_, messageTime_, static_cast<LONG>(message.time));
        Dispatch([&] { handled = PreTranslateMessage(&message); });
    }
    return handled || IsDialogMessageW(m_hWnd, &message);
}

void CDialog::EndDialog(int result) {
    Dispatch([&] { OnDestroy(); });
    result_ = result;
    ended_ = true;
    if (!m_hWnd) {
        return;
    }
    if (modal_) {
        PostMessageW(m_hWnd, WM_NULL, 0, 0);  // the loop may be waiting for a message
    } else {
        ShowWindow(m_hWnd, SW_HIDE);
    }
}

CMenu* CDialog::GetSystemMenu(BOOL revert) {
    if (!m_hWnd) {
        return nullptr;
    }
    systemMenu_.menu_ = ::GetSystemMenu(m_hWnd, revert);
    return systemMenu_.menu_ ? &systemMenu_ : nullptr;
}

void CDialog::SetIcon(HICON icon, BOOL bigIcon) {
    if (m_hWnd) {
        SendMessageW(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL,
                     reinterpret_cast<LPARAM>(icon));
    }
}

// The system's own handling: moving, the menu from the keyboard, and "Close", which comes
// back as WM_CLOSE.
void CDialog::Default() {
    if (m_hWnd) {
        DefWindowProcW(m_hWnd, WM_SYSCOMMAND, currentSysCommand_, currentSysLParam_);
    } else if ((currentSysCommand_ & 0xFFF0) == SC_CLOSE) {
        Dispatch([&] { OnClose(); });
    }
}

void CDialog::SendSysCommand(UINT nID, LPARAM lParam) {
    if (m_hWnd) {
        SendMessageW(m_hWnd, WM_SYSCOMMAND, nID, lParam);
        return;
    }
    const UINT previous = std::exchange(currentSysCommand_, nID);
    const LPARAM previousLParam = std::exchange(currentSysLParam_, lParam);
    Dispatch([&] { OnSysCommand(nID, lParam); });
    currentSysCommand_ = previous;
    currentSysLParam_ = previousLParam;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HandlingScope scope(handling_, messageTime_, ::GetMessageTime());
    switch (message) {
        case WM_COMMAND:
            // Buttons, and Enter and Esc as the dialog manager turns them into IDOK and
            // IDCANCEL; an edit box's notifications are not commands.
            if (HIWORD(wParam) == BN_CLICKED) {
                Command(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (!HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) {
                return FALSE;
            }
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
        case WM_SYSCOMMAND: {
            const UINT previous = std::exchange(currentSysCommand_, static_cast<UINT>(wParam));
            const LPARAM previousLParam = std::exchange(currentSysLParam_, lParam);
            Dispatch([&] { OnSysCommand(static_cast<UINT>(wParam), lParam); });
            currentSysCommand_ = previous;
            currentSysLParam_ = previousLParam;
            return TRUE;
        }
        case WM_CLOSE:
            Dispatch([&] { OnClose(); });
            return TRUE;
        case WM_TIMER:
            Dispatch([&] { OnTimer(wParam); });
            return TRUE;
        case kRunPostedCalls:
            RunPostedCalls();
            return TRUE;
        case WM_SETCURSOR:
            if (win32::WaitCursorShown()) {
                SetCursor(win32::WaitCursor());
                SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY: {
            const std::lock_guard lock(postedLock_);
            postTarget_ = nullptr;
            return FALSE;
        }
        case WM_NCDESTROY:
            // Destroyed from outside: the handles stand for nothing now.
            for (const std::unique_ptr<CWnd>& control : controls_) {
                control->m_hWnd = nullptr;
            }
            m_hWnd = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

bool CDialog::HandleNotify(NMHDR* header, LRESULT& result) {
    CListCtrl* list = ListAccess::Of(header->hwndFrom);
    switch (header->code) {
        case LVN_GETDISPINFOW:
            if (list) {
                AnswerDisplayInfo(*list, *reinterpret_cast<NMLVDISPINFOW*>(header));
            }
            return true;
        case LVN_ODFINDITEMW: {
            int found = -1;
            if (list) {
                Dispatch([&] {
                    found = ListAccess::Find(*list, *reinterpret_cast<NMLVFINDITEMW*>(header));
                });
            }
            result = found;
            return true;
        }
        case LVN_ITEMCHANGED: {
            // Only a change of selection is one to the dialogs; the focus moving is not.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            if ((list && ListAccess::Quiet(*list)) || !(change->uChanged & LVIF_STATE) ||
                !((change->uOldState ^ change->uNewState) & LVIS_SELECTED)) {
                return true;
            }
            NMLISTVIEW copy = *change;
            ToMessageMap(copy);
            return true;
        }
        case LVN_ODSTATECHANGED: {
            // A virtual list reports a range selected at once so: to the dialogs it is the
            // change of its first row.
            const auto* range = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
            if ((list && ListAccess::Quiet(*list)) ||
                !((range->uOldState ^ range->uNewState) & LVIS_SELECTED)) {
                return true;
            }
            NMLISTVIEW copy{};
            copy.hdr = range->hdr;
            copy.hdr.code = LVN_ITEMCHANGED;
            copy.iItem = range->iFrom;
            copy.uChanged = LVIF_STATE;
            copy.uNewState = range->uNewState;
            copy.uOldState = range->uOldState;
            ToMessageMap(copy);
            return true;
        }
        case LVN_ITEMACTIVATE: {
            const auto* activation = reinterpret_cast<const NMITEMACTIVATE*>(header);
            NMLISTVIEW copy{};
            copy.hdr = activation->hdr;
            copy.iItem = activation->iItem;
            copy.iSubItem = activation->iSubItem;
            copy.uNewState = activation->uNewState;
            copy.uOldState = activation->uOldState;
            copy.uChanged = activation->uChanged;
            copy.ptAction = activation->ptAction;
            copy.lParam = activation->lParam;
            ToMessageMap(copy);
            return true;
        }
        default:
            return false;
    }
}

void CDialog::ToMessageMap(NMLISTVIEW& notification) {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.code == notification.hdr.code &&
            entry.id == static_cast<int>(notification.hdr.idFrom)) {
            LRESULT result = 0;
            Dispatch([&] { entry.handler(*this, &notification.hdr, &result); });
        }
    }
}

// A failure while the list paints is told once for the rows it shows: the list paints again
// as soon as the message box goes, and would fail again. A cell it failed for shows nothing.
void CDialog::AnswerDisplayInfo(CListCtrl& list, NMLVDISPINFOW& request) {
    std::exception_ptr failure;
    try {
        ListAccess::AnswerDisplayInfo(list, request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && ListAccess::FirstDisplayFailure(list)) {
        Dispatch([&] { std::rethrow_exception(failure); });
    }
}

UINT_PTR CDialog::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    return m_hWnd ? ::SetTimer(m_hWnd, nIDEvent, nElapse, nullptr) : 0;
}

BOOL CDialog::KillTimer(UINT_PTR nIDEvent) {
    return m_hWnd ? ::KillTimer(m_hWnd, nIDEvent) : FALSE;
}

// One message stands for every call waiting: a thread posting a call for each file of a copy
// cannot fill the message queue.
void CDialog::PostCall(std::function<void()> call) {
    const std::lock_guard lock(postedLock_);
    posted_.push_back(std::move(call));
    if (!postWaiting_ && postTarget_) {
        postWaiting_ = PostMessageW(postTarget_, kRunPostedCalls, 0, 0) != FALSE;
    }
}

LONG CDialog::GetMessageTime() const {
    return handling_ > 0 ? messageTime_ : ::GetMessageTime();
}

void CDialog::DragAcceptFiles(int id) {
    CWnd* control = GetDlgItem(id);
    if (!control || !control->m_hWnd) {
        return;
    }
    // A drop goes to the control under it, which hands it to the dialog.
    if (!GetPropW(control->m_hWnd, kDropProperty)) {
        const LONG_PTR previous =
            SetWindowLongPtrW(control->m_hWnd, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(&DialogProcedure::DropTarget));
        SetPropW(control->m_hWnd, kDropProperty, reinterpret_cast<HANDLE>(previous));
    }
    ::DragAcceptFiles(control->m_hWnd, TRUE);
}

void CDialog::DropFiles(int id, const std::vector<std::string>& paths) {
    const HandlingScope scope(handling_, messageTime_, ::GetMessageTime());
    Dispatch([&] { OnDropFiles(id, paths, TRUE); });
}

BOOL CDialog::GetTopLeft(POINT* topLeft) const {
    RECT frame;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &frame)) {
        return FALSE;
    }
    *topLeft = {frame.left, frame.top};
    return TRUE;
}

// Only where the middle of the title bar lands on a screen; the whole frame then stays in
// that screen's work area.
BOOL CDialog::PlaceAt(POINT topLeft) {
    RECT frame;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &frame)) {
        return FALSE;
    }
    const POINT titleBar{topLeft.x + Width(frame) / 2,
                         topLeft.y + GetSystemMetrics(SM_CYCAPTION) / 2};
    if (!MonitorFromPoint(titleBar, MONITOR_DEFAULTTONULL)) {
        return FALSE;
    }
    SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    KeepInWorkArea();
    return TRUE;
}

}  // namespace parvex
