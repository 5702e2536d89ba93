// The report list over SysListView32 in virtual mode (LVS_OWNERDATA): the control keeps only
// the count, the selection and the focus, and asks for each cell it draws (LVN_GETDISPINFOW,
// answered by the dialog from the rows kept here). So a million rows cost what their records
// store, and filling the list costs nothing whatever its length.

#include "platform/ui/CListCtrl.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/RowStore.h"
#include "platform/ui/win32/ListAccess.h"
#include "platform/ui/win32/WideText.h"

namespace parvex {
namespace {

constexpr wchar_t kListProperty[] = L"Parvex.CListCtrl";
constexpr wchar_t kPreviousProperty[] = L"Parvex.ListProcedure";
constexpr wchar_t kStatusClass[] = L"Parvex.ListStatus";

WNDPROC PreviousProcedure(HWND list) {
    return reinterpret_cast<WNDPROC>(GetPropW(list, kPreviousProperty));
}

int FocusedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

void SetRowState(HWND list, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Tells the dialog what a list control says when its selection changes.
void NotifySelectionGone(HWND list) {
    NMLISTVIEW notification{};
    notification.hdr.hwndFrom = list;
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    notification.hdr.code = LVN_ITEMCHANGED;
    notification.iItem = -1;
    notification.uChanged = LVIF_STATE;
    notification.uOldState = LVIS_SELECTED;
    SendMessageW(GetParent(list), WM_NOTIFY, notification.hdr.idFrom,
                 reinterpret_cast<LPARAM>(&notification));
}

// The room for rows: the client area below the column headings.
RECT RowArea(HWND list) {
    RECT area;
    ::GetClientRect(list, &area);
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (header && IsWindowVisible(header)) {
        RECT heading;
        GetWindowRect(header, &heading);
        MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&heading), 2);
        area.top = std::max(area.top, heading.bottom);
    }
    return area;
}

HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// Half a line of the font: the margin around the texts drawn over the list.
int HalfLine(HDC dc) {
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    return std::max(2, static_cast<int>(metrics.tmHeight / 2));
}

// The status box: a window of its own above the list, so that the rows scrolling under it
// never carry its picture along. Clicks go through to the list.
LRESULT CALLBACK StatusProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFONT:
            SetWindowLongPtrW(box, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
            if (LOWORD(lParam)) {
                InvalidateRect(box, nullptr, TRUE);
            }
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(box, GWLP_USERDATA);
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(box, &paint);
            RECT area;
            ::GetClientRect(box, &area);
            FillRect(dc, &area, GetSysColorBrush(COLOR_INFOBK));
            FrameRect(dc, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
            const HGDIOBJ oldFont = SelectObject(dc, FontOf(box));
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
            const int margin = HalfLine(dc);
            InflateRect(&area, -margin, -margin);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                      DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, oldFont);
            EndPaint(box, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(box, message, wParam, lParam);
    }
}

void RegisterStatusClass() {
    static const bool registered = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = StatusProcedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        type.lpszClassName = kStatusClass;
        return RegisterClassExW(&type) != 0;
    }();
    (void)registered;
}

}  // namespace

struct CListCtrl::Rows {
    RowStore store;
    std::wstring shown;  // the text of the last display request: the control reads it after
    CString emptyText;
    CString statusText;
    HWND status = nullptr;       // the status box, made when first needed
    int quiet = 0;               // > 0 while this handle changes the selection on its own
    bool displayFailed = false;  // answering a display request failed since the rows came

    // What the list paints itself, and what it cannot know.
    static LRESULT CALLBACK Procedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintEmptyText(HWND list, HRGN update) const;
    void PlaceStatus(HWND list);
    bool ShowsEmptyText() const { return store.Rows() == 0 && !emptyText.IsEmpty(); }
};

// A row change of this handle's own: the control is told quietly, as a list control tells
// nobody of rows it was given.
class QuietSelection {
public:
    explicit QuietSelection(int& quiet) : quiet_(quiet) { ++quiet_; }
    ~QuietSelection() { --quiet_; }
    QuietSelection(const QuietSelection&) = delete;
    QuietSelection& operator=(const QuietSelection&) = delete;

private:
    int& quiet_;
};

LRESULT CALLBACK CListCtrl::Rows::Procedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = PreviousProcedure(list);
    CListCtrl* owner = ListAccess::Of(list);
    Rows* rows = owner ? owner->rows_.get() : nullptr;
    if (!rows) {
        if (message == WM_NCDESTROY) {
            RemovePropW(list, kPreviousProperty);
        }
        return CallWindowProcW(previous, list, message, wParam, lParam);
    }
    switch (message) {
        case WM_GETDLGCODE: {
            // Enter activates the focused row, as a double click does: the dialog must hand
            // it to the list instead of taking it as its OK.
            const LRESULT code = CallWindowProcW(previous, list, message, wParam, lParam);
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
                return code | DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                NMITEMACTIVATE activation{};
                activation.hdr.hwndFrom = list;
                activation.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
                activation.hdr.code = LVN_ITEMACTIVATE;
                activation.iItem = FocusedRow(list);
                activation.iSubItem = 0;
                SendMessageW(GetParent(list), WM_NOTIFY, activation.hdr.idFrom,
                             reinterpret_cast<LPARAM>(&activation));
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r') {
                return 0;  // no beep, no type-ahead for the Enter just taken
            }
            break;
        case WM_PAINT:
            if (rows->ShowsEmptyText() && wParam == 0) {
                HRGN update = CreateRectRgn(0, 0, 0, 0);
                GetUpdateRgn(list, update, FALSE);
                const LRESULT result = CallWindowProcW(previous, list, message, wParam, lParam);
                rows->PaintEmptyText(list, update);
                DeleteObject(update);
                return result;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_SIZE: {
            // The text is centred in what shows of the list: scrolling would move its picture.
            const LRESULT result = CallWindowProcW(previous, list, message, wParam, lParam);
            if (rows->ShowsEmptyText()) {
                InvalidateRect(list, nullptr, TRUE);
            }
            return result;
        }
        case WM_WINDOWPOSCHANGED: {
            const LRESULT result = CallWindowProcW(previous, list, message, wParam, lParam);
            if (rows->status) {
                rows->PlaceStatus(list);
            }
            return result;
        }
        case WM_NCDESTROY:
            // The status box is the dialog's child and goes with it.
            rows->status = nullptr;
            owner->m_hWnd = nullptr;
            RemovePropW(list, kListProperty);
            RemovePropW(list, kPreviousProperty);
            return CallWindowProcW(previous, list, message, wParam, lParam);
        default:
            break;
    }
    return CallWindowProcW(previous, list, message, wParam, lParam);
}

// Centred in the rows' room, in as many lines as it takes; only over what was just painted,
// so that text already there is not drawn twice.
void CListCtrl::Rows::PaintEmptyText(HWND list, HRGN update) const {
    HDC dc = GetDC(list);
    SelectClipRgn(dc, update);
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(list));
    RECT area = RowArea(list);
    const int margin = HalfLine(dc);
    InflateRect(&area, -margin, -margin);
    const std::wstring_view text = win32::Wide(emptyText);
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
    RECT measured = area;
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &measured, kFormat | DT_CALCRECT);
    const LONG height = measured.bottom - measured.top;
    area.top += std::max<LONG>(0, (area.bottom - area.top - height) / 2);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area, kFormat);
    SelectObject(dc, oldFont);
    ReleaseDC(list, dc);
}

// At the foot of the rows' room, as wide as the list less a margin, as high as its lines.
void CListCtrl::Rows::PlaceStatus(HWND list) {
    if (statusText.IsEmpty() || !(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE)) {
        if (status) {
            ShowWindow(status, SW_HIDE);
        }
        return;
    }
    const HWND dialog = GetParent(list);
    if (!status) {
        RegisterStatusClass();
        status = CreateWindowExW(0, kStatusClass, L"", WS_CHILD, 0, 0, 0, 0, dialog, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (!status) {
            return;
        }
        SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(list)), FALSE);
    }
    SetWindowTextW(status, statusText.GetWide());
    RECT area = RowArea(list);
    HDC dc = GetDC(status);
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(list));
    const int margin = HalfLine(dc);
    RECT measured{0, 0, std::max<LONG>(1, area.right - area.left - 4 * margin), 0};
    const std::wstring_view text = win32::Wide(statusText);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &measured,
              DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(status, dc);
    const LONG height = measured.bottom - measured.top + 2 * margin;
    RECT box{area.left + margin, std::max(area.top, area.bottom - margin - height),
             area.right - margin, area.bottom - margin};
    MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&box), 2);
    // Just above the list, so that the list never paints over it.
    const HWND above = GetWindow(list, GW_HWNDPREV);
    UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    if (above == status) {
        flags |= SWP_NOZORDER;
    }
    SetWindowPos(status, above ? above : HWND_TOP, box.left, box.top, box.right - box.left,
                 box.bottom - box.top, flags);
    InvalidateRect(status, nullptr, TRUE);
}

void CListCtrl::DeleteRows::operator()(Rows* rows) const {
    delete rows;
}

CListCtrl* ListAccess::Of(HWND list) {
    return list ? static_cast<CListCtrl*>(GetPropW(list, kListProperty)) : nullptr;
}

void ListAccess::AnswerDisplayInfo(CListCtrl& list, NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    if (!(item.mask & LVIF_TEXT) || !list.rows_) {
        return;
    }
    // Empty first: should the records fail, the cell shows nothing rather than garbage.
    if (item.pszText && item.cchTextMax > 0) {
        item.pszText[0] = L'\0';
    }
    const CString text = list.rows_->store.Text(item.iItem, item.iSubItem);
    const std::wstring_view units = win32::Wide(text);
    if (item.pszText && item.cchTextMax > static_cast<int>(units.size())) {
        std::copy(units.begin(), units.end(), item.pszText);
        item.pszText[units.size()] = L'\0';
        return;
    }
    // Longer than the control's buffer: it reads ours instead, which lives until the next
    // request.
    list.rows_->shown.assign(units);
    item.pszText = list.rows_->shown.data();
}

int ListAccess::Find(const CListCtrl& list, const NMLVFINDITEMW& request) {
    const LVFINDINFOW& wanted = request.lvfi;
    if (!list.rows_ || !(wanted.flags & (LVFI_STRING | LVFI_PARTIAL)) || !wanted.psz) {
        return -1;
    }
    const RowStore& store = list.rows_->store;
    const int rows = store.Rows();
    const std::wstring_view prefix(wanted.psz);
    const auto matches = [&](int row) {
        const CString text = store.Text(row, 0);
        const int length = text.GetLength();
        const int compared = (wanted.flags & LVFI_PARTIAL)
                                 ? std::min(length, static_cast<int>(prefix.size()))
                                 : length;
        if ((wanted.flags & LVFI_PARTIAL) ? length < static_cast<int>(prefix.size())
                                          : length != static_cast<int>(prefix.size())) {
            return false;
        }
        return CompareStringOrdinal(text.GetWide(), compared, prefix.data(), compared, TRUE) ==
               CSTR_EQUAL;
    };
    const int start = std::clamp(request.iStart, 0, rows);
    for (int row = start; row < rows; ++row) {
        if (matches(row)) {
            return row;
        }
    }
    if (wanted.flags & LVFI_WRAP) {
        for (int row = 0; row < start; ++row) {
            if (matches(row)) {
                return row;
            }
        }
    }
    return -1;
}

bool ListAccess::FirstDisplayFailure(CListCtrl& list) {
    return list.rows_ && !std::exchange(list.rows_->displayFailed, true);
}

bool ListAccess::Quiet(const CListCtrl& list) {
    return list.rows_ && list.rows_->quiet > 0;
}

CListCtrl::~CListCtrl() {
    if (m_hWnd && rows_ && GetPropW(m_hWnd, kListProperty) == this) {
        // The control may outlive this handle (it goes with the dialog's window): it asks
        // nobody for its cells from now on, and our procedure only hands messages on.
        RemovePropW(m_hWnd, kListProperty);
        if (rows_->status) {
            DestroyWindow(rows_->status);
        }
    }
}

void CListCtrl::Attach(HWND hWnd) {
    if (m_hWnd || !hWnd) {
        return;
    }
    m_hWnd = hWnd;
    rows_.reset(new Rows());
    SetPropW(hWnd, kListProperty, this);
    if (!GetPropW(hWnd, kPreviousProperty)) {
        const auto previous =
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Rows::Procedure));
        SetPropW(hWnd, kPreviousProperty, reinterpret_cast<HANDLE>(previous));
    }
    ListView_SetItemCountEx(hWnd, 0, 0);
}

int CListCtrl::InsertColumn(int nCol, const CString& heading, int nFormat, int nWidth,
                            int /*nSubItem*/) {
    if (!rows_) {
        return -1;
    }
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM | (nWidth >= 0 ? LVCF_WIDTH : 0);
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<wchar_t*>(heading.GetWide());
    // Cells are asked for by column: a column's sub-item is its place, kept so below.
    column.iSubItem = std::clamp(nCol, 0, rows_->store.Columns());
    const int inserted = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTCOLUMNW,
                                                       static_cast<WPARAM>(column.iSubItem),
                                                       reinterpret_cast<LPARAM>(&column)));
    if (inserted < 0) {
        return -1;
    }
    rows_->store.InsertColumn(inserted);
    for (int later = inserted + 1; later < rows_->store.Columns(); ++later) {
        LVCOLUMNW renumbered{};
        renumbered.mask = LVCF_SUBITEM;
        renumbered.iSubItem = later;
        SendMessageW(m_hWnd, LVM_SETCOLUMNW, static_cast<WPARAM>(later),
                     reinterpret_cast<LPARAM>(&renumbered));
    }
    if (nWidth < 0) {
        SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(inserted),
                     MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return inserted;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    if (!rows_ || nCol < 0 || nCol >= rows_->store.Columns() ||
        !SendMessageW(m_hWnd, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol), 0)) {
        return FALSE;
    }
    rows_->store.RemoveColumn(nCol);
    for (int later = nCol; later < rows_->store.Columns(); ++later) {
        LVCOLUMNW renumbered{};
        renumbered.mask = LVCF_SUBITEM;
        renumbered.iSubItem = later;
        SendMessageW(m_hWnd, LVM_SETCOLUMNW, static_cast<WPARAM>(later),
                     reinterpret_cast<LPARAM>(&renumbered));
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

CString CListCtrl::GetColumnText(int nCol) const {
    if (!rows_ || nCol < 0 || nCol >= rows_->store.Columns()) {
        return {};
    }
    for (std::size_t size = 256;; size *= 4) {
        std::wstring text(size, L'\0');
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = text.data();
        column.cchTextMax = static_cast<int>(size);
        if (!SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(nCol),
                          reinterpret_cast<LPARAM>(&column))) {
            return {};
        }
        // The control may hand back its own copy instead of filling ours.
        const std::wstring_view heading(column.pszText);
        if (heading.size() + 1 < size || size >= 65536) {
            return win32::FromWide(heading);
        }
    }
}

int CListCtrl::InsertItem(int nItem, const CString& text) {
    if (!rows_) {
        return -1;
    }
    const int before = rows_->store.Rows();
    const int row = rows_->store.InsertRow(nItem, text);
    if (row < 0) {
        return -1;
    }
    // The control knows rows by number only: the selection and focus below the new row move
    // down with their rows.
    const QuietSelection quiet(rows_->quiet);
    std::vector<int> moved;
    for (int selected = ListView_GetNextItem(m_hWnd, row - 1, LVNI_SELECTED);
         selected >= row && selected < before;
         selected = ListView_GetNextItem(m_hWnd, selected, LVNI_SELECTED)) {
        moved.push_back(selected);
    }
    const int focused = FocusedRow(m_hWnd);
    for (const int selected : moved) {
        SetRowState(m_hWnd, selected, 0, LVIS_SELECTED);
    }
    if (focused >= row) {
        SetRowState(m_hWnd, focused, 0, LVIS_FOCUSED);
    }
    ListView_SetItemCountEx(m_hWnd, before + 1, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    for (const int selected : moved) {
        SetRowState(m_hWnd, selected + 1, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (focused >= row) {
        SetRowState(m_hWnd, focused + 1, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    ListView_RedrawItems(m_hWnd, row, before);
    if (before == 0) {
        InvalidateRect(m_hWnd, nullptr, TRUE);  // the empty text goes
    }
    return row;
}

int CListCtrl::InsertItem(UINT /*nMask*/, int nItem, const CString& text) {
    return InsertItem(nItem, text);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const CString& text) {
    if (!rows_ || !rows_->store.SetText(nItem, nSubItem, text)) {
        return FALSE;
    }
    ListView_RedrawItems(m_hWnd, nItem, nItem);
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    return rows_ ? rows_->store.Text(nItem, nSubItem) : CString();
}

void CListCtrl::SetItemParam(int nItem, LPARAM lParam) {
    rows_->store.SetData(nItem, lParam);
}

LPARAM CListCtrl::GetItemData(int nItem) const {
    return rows_ ? rows_->store.Data(nItem) : 0;
}

void CListCtrl::SetItemRecords(std::unique_ptr<const ListRecords> records) {
    if (!rows_) {
        return;
    }
    {
        const QuietSelection quiet(rows_->quiet);
        SetRowState(m_hWnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        rows_->store.SetRecords(std::move(records));
        rows_->displayFailed = false;
        ListView_SetItemCountEx(m_hWnd, rows_->store.Rows(), 0);
        if (rows_->store.Rows() > 0) {
            ListView_EnsureVisible(m_hWnd, 0, FALSE);
        }
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // The old rows' selection went with them: said as the list says a change.
    NotifySelectionGone(m_hWnd);
}

const ListRecords* CListCtrl::GetItemRecords() const {
    return rows_ ? rows_->store.Records() : nullptr;
}

long long CListCtrl::GetItemRecord(int nItem) const {
    return rows_ ? rows_->store.RecordIndex(nItem) : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    if (!(nMask & LVIS_SELECTED) || nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    const UINT mask = nMask & (LVIS_SELECTED | LVIS_FOCUSED);
    SetRowState(m_hWnd, nItem, nState & mask, mask);
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (!m_hWnd) {
        return -1;
    }
    return ListView_GetNextItem(m_hWnd, nItem, nFlags);
}

UINT CListCtrl::GetSelectedCount() const {
    return m_hWnd ? ListView_GetSelectedCount(m_hWnd) : 0;
}

int CListCtrl::GetItemCount() const {
    return rows_ ? rows_->store.Rows() : 0;
}

void CListCtrl::SetItemCount(int nItems) {
    if (rows_) {
        rows_->store.Reserve(nItems);
    }
}

BOOL CListCtrl::DeleteItem(int nItem) {
    if (!rows_ || !rows_->store.RemoveRow(nItem)) {
        return FALSE;
    }
    // The control moves the selection below up with its rows; it tells nobody, as a list
    // control tells nobody of a deletion. Nor does the focus pass on: a removed focused row
    // leaves no row focused (no faint highlight on a row nobody chose).
    const QuietSelection quiet(rows_->quiet);
    const bool wasFocused = FocusedRow(m_hWnd) == nItem;
    if (!ListView_DeleteItem(m_hWnd, nItem)) {
        ListView_SetItemCountEx(m_hWnd, rows_->store.Rows(), LVSICF_NOSCROLL);
    }
    if (const int focused = FocusedRow(m_hWnd); wasFocused && focused >= 0) {
        SetRowState(m_hWnd, focused, 0, LVIS_FOCUSED);
    }
    if (rows_->store.Rows() == 0) {
        InvalidateRect(m_hWnd, nullptr, TRUE);  // the empty text shows again
    }
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (!rows_) {
        return FALSE;
    }
    {
        const QuietSelection quiet(rows_->quiet);
        SetRowState(m_hWnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        rows_->store.Clear();
        rows_->displayFailed = false;
        ListView_SetItemCountEx(m_hWnd, 0, 0);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifySelectionGone(m_hWnd);
    return TRUE;
}

void CListCtrl::GetClientRect(CRect* rect) const {
    *rect = CRect{};
    if (m_hWnd) {
        ::GetClientRect(m_hWnd, rect);
    }
}

DWORD CListCtrl::SetExtendedStyle(DWORD styles) {
    return m_hWnd ? static_cast<DWORD>(SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                                                    static_cast<LPARAM>(styles)))
                  : 0;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return m_hWnd ? static_cast<DWORD>(SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0))
                  : 0;
}

void CListCtrl::SetEmptyText(const CString& text) {
    if (!rows_ || rows_->emptyText == text) {
        return;
    }
    rows_->emptyText = text;
    if (rows_->store.Rows() == 0) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CListCtrl::SetStatusText(const CString& text) {
    if (!rows_ || (rows_->statusText == text && (text.IsEmpty() || rows_->status))) {
        return;
    }
    rows_->statusText = text;
    rows_->PlaceStatus(m_hWnd);
}

}  // namespace parvex
