/*
 * Gives a list view widget the interface of a Windows list control by turning each call into work
 * on the widget, its model, its header or its selection model. No row data is held here: texts,
 * item data and records live in the model, and selection in the view. A view has to be attached
 * before the other calls, which use it without a null check. Selection queries read the view's
 * runs of selected rows, pairs of first and last row with both ends included.
 */
#include "platform/ui/CListCtrl.h"

#include "platform/ui/qt/ListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace parvex {

CListCtrl::~CListCtrl() = default;

// The first non-null window stays for good and later calls change nothing; after a null one,
// another attempt can still succeed.
void CListCtrl::Attach(HWND hWnd) {
    if (!m_hWnd) {
        m_hWnd = hWnd;
    }
}

// The cast is unchecked, so only a ListView may be attached; DDX_Control ensures this with
// qobject_cast.
ListView* CListCtrl::GetView() const {
    return static_cast<ListView*>(m_hWnd);
}

int CListCtrl::InsertColumn(int nCol, const CString& heading, int /*nFormat*/, int nWidth,
                            int /*nSubItem*/) {
    const int column = GetView()->Model().InsertColumn(nCol, QString(heading));
    // A negative width leaves the header's own width. The resize uses the index the model
    // returned, which need not equal nCol.
    if (nWidth >= 0) {
        GetView()->header()->resizeSection(column, nWidth);
    }
    return column;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    return GetView()->Model().RemoveColumn(nCol);
}

int CListCtrl::InsertItem(int nItem, const CString& text) {
    return GetView()->Model().InsertRow(nItem, QString(text));
}

int CListCtrl::InsertItem(UINT /*nMask*/, int nItem, const CString& text) {
    return InsertItem(nItem, text);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const CString& text) {
    return GetView()->Model().SetText(nItem, nSubItem, QString(text));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    return GetView()->Model().Text(nItem, nSubItem);
}

void CListCtrl::SetItemParam(int nItem, LPARAM lParam) {
    GetView()->Model().SetData(nItem, lParam);
}

LPARAM CListCtrl::GetItemData(int nItem) const {
    return GetView()->Model().Data(nItem);
}

// The caller gives up ownership of the records to the model.
void CListCtrl::SetItemRecords(std::unique_ptr<const ListRecords> records) {
    GetView()->Model().SetRecords(std::move(records));
}

const ListRecords* CListCtrl::GetItemRecords() const {
    return GetView()->Model().Records();
}

long long CListCtrl::GetItemRecord(int nItem) const {
    return GetView()->Model().RecordIndex(nItem);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    // Selection is the one state handled here: a mask without LVIS_SELECTED, or a row out of
    // range, returns FALSE and changes nothing.
    if (!(nMask & LVIS_SELECTED) || nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    const QModelIndex index = GetView()->Model().index(nItem, 0);
    // Neither flag clears first, so other selected rows stay as they are; Rows widens the single
    // index to its whole row.
    GetView()->selectionModel()->select(
        index,
        ((nState & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
    return TRUE;
}

// Finds the first selected row after nItem, so -1 starts a walk. With runs 2-4 and 7-7, 3 gives 4,
// 4 gives 7, and 7 gives -1. This relies on the runs coming in ascending order.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (!(nFlags & LVNI_SELECTED)) {
        return -1;
    }
    for (const auto& [first, last] : GetView()->SelectedRuns()) {
        if (last > nItem) {
            return std::max(first, nItem + 1);
        }
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const {
    UINT count = 0;
    for (const auto& [first, last] : GetView()->SelectedRuns()) {
        // Both ends count: the run 2-4 adds 3.
        count += static_cast<UINT>(last - first + 1);
    }
    return count;
}

void CListCtrl::SetItemCount(int nItems) {
    GetView()->Model().Reserve(nItems);
}

int CListCtrl::GetItemCount() const {
    return GetView()->Model().Rows();
}

BOOL CListCtrl::DeleteItem(int nItem) {
    if (nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    // The view selects the row that takes a removed current row's place. A list control
    // does not: the other rows keep their selection, and the deletion notifies nobody.
    const std::vector<std::pair<int, int>> before = GetView()->SelectedRuns();
    QItemSelectionModel* selection = GetView()->selectionModel();
    // Stays in force until the method returns, so it covers the final select as well as the
    // removal.
    const QSignalBlocker quiet(selection);
    // Nor does the focus pass on: a removed current row leaves no row current (no faint
    // highlight on a row nobody chose).
    const bool wasCurrent = selection->currentIndex().row() == nItem;
    GetView()->Model().RemoveRow(nItem);
    if (wasCurrent) {
        selection->clearCurrentIndex();
    }
    QItemSelection kept;
    // Old row numbers become new ones. Deleting row 3 turns run 2-4 into 2-3 and run 5-6 into 4-5;
    // a run of row 3 alone becomes 3-2, which is empty and dropped.
    for (const auto& [first, last] : before) {
        const int top = first > nItem ? first - 1 : first;
        const int bottom = last >= nItem ? last - 1 : last;
        if (top <= bottom) {
            kept.select(GetView()->Model().index(top, 0), GetView()->Model().index(bottom, 0));
        }
    }
    selection->select(kept, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // With the selection model's signals blocked, the view isn't told of the change and has to be
    // repainted explicitly.
    GetView()->viewport()->update();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    GetView()->Model().Clear();
    return TRUE;
}

// The area inside the border, less a vertical scroll bar when one shows.
void CListCtrl::GetClientRect(CRect* rect) const {
    const QRect inside = GetView()->contentsRect();
    int width = inside.width();
    if (GetView()->verticalScrollBar()->isVisible()) {
        width -= GetView()->verticalScrollBar()->width();
    }
    *rect = CRect{0, 0, width, inside.height()};
}

DWORD CListCtrl::SetExtendedStyle(DWORD styles) {
    const DWORD previous = GetView()->ExtendedStyle();
    GetView()->SetExtendedStyle(styles);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return GetView()->ExtendedStyle();
}

// A column for which the model has no heading gives an empty string.
CString CListCtrl::GetColumnText(int nCol) const {
    return GetView()->Model().headerData(nCol, Qt::Horizontal, Qt::DisplayRole).toString();
}

void CListCtrl::SetEmptyText(const CString& text) {
    GetView()->SetEmptyText(QString(text));
}

void CListCtrl::SetStatusText(const CString& text) {
    GetView()->SetStatusText(QString(text));
}

}  // namespace parvex
