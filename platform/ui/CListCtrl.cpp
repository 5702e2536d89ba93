#include "platform/ui/CListCtrl.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace parvex {

int CListCtrl::InsertColumn(int nCol, const CString& heading, int /*nFormat*/, int nWidth,
                            int /*nSubItem*/) {
    const int column = m_view->Model().InsertColumn(nCol, heading);
    if (nWidth >= 0) {
        m_view->header()->resizeSection(column, nWidth);
    }
    return column;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    return m_view->Model().RemoveColumn(nCol);
}

int CListCtrl::InsertItem(int nItem, const CString& text) {
    return m_view->Model().InsertRow(nItem, text);
}

int CListCtrl::InsertItem(UINT /*nMask*/, int nItem, const CString& text) {
    return InsertItem(nItem, text);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const CString& text) {
    return m_view->Model().SetText(nItem, nSubItem, text);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    return m_view->Model().Text(nItem, nSubItem);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, const CString& text, LPARAM lParam) {
    if (nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    if ((nMask & LVIF_TEXT) && !SetItemText(nItem, nSubItem, text)) {
        return FALSE;
    }
    if (nMask & LVIF_PARAM) {
        if (nSubItem != 0) {
            return FALSE;
        }
        m_view->Model().SetData(nItem, lParam);
    }
    return TRUE;
}

LPARAM CListCtrl::GetItemData(int nItem) const {
    return m_view->Model().Data(nItem);
}

void CListCtrl::SetItemRecords(std::unique_ptr<const ListRecords> records) {
    m_view->Model().SetRecords(std::move(records));
}

const ListRecords* CListCtrl::GetItemRecords() const {
    return m_view->Model().Records();
}

long long CListCtrl::GetItemRecord(int nItem) const {
    return m_view->Model().RecordIndex(nItem);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    if (!(nMask & LVIS_SELECTED) || nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    const QModelIndex index = m_view->Model().index(nItem, 0);
    m_view->selectionModel()->select(
        index,
        ((nState & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (!(nFlags & LVNI_SELECTED)) {
        return -1;
    }
    for (const auto& [first, last] : m_view->SelectedRuns()) {
        if (last > nItem) {
            return std::max(first, nItem + 1);
        }
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const {
    UINT count = 0;
    for (const auto& [first, last] : m_view->SelectedRuns()) {
        count += static_cast<UINT>(last - first + 1);
    }
    return count;
}

void CListCtrl::SetItemCount(int nItems) {
    m_view->Model().Reserve(nItems);
}

int CListCtrl::GetItemCount() const {
    return m_view->Model().Rows();
}

BOOL CListCtrl::DeleteItem(int nItem) {
    if (nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    // The view selects the row that takes a removed current row's place. A list control
    // does not: the other rows keep their selection, and the deletion notifies nobody.
    const std::vector<std::pair<int, int>> before = m_view->SelectedRuns();
    QItemSelectionModel* selection = m_view->selectionModel();
    const QSignalBlocker quiet(selection);
    // Nor does the focus pass on: a removed current row leaves no row current (no faint
    // highlight on a row nobody chose).
    const bool wasCurrent = selection->currentIndex().row() == nItem;
    m_view->Model().RemoveRow(nItem);
    if (wasCurrent) {
        selection->clearCurrentIndex();
    }
    QItemSelection kept;
    for (const auto& [first, last] : before) {
        const int top = first > nItem ? first - 1 : first;
        const int bottom = last >= nItem ? last - 1 : last;
        if (top <= bottom) {
            kept.select(m_view->Model().index(top, 0), m_view->Model().index(bottom, 0));
        }
    }
    selection->select(kept, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->viewport()->update();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    m_view->Model().Clear();
    return TRUE;
}

// The area inside the border, less a vertical scroll bar when one shows.
void CListCtrl::GetClientRect(CRect* rect) const {
    const QRect inside = m_view->contentsRect();
    int width = inside.width();
    if (m_view->verticalScrollBar()->isVisible()) {
        width -= m_view->verticalScrollBar()->width();
    }
    *rect = CRect{0, 0, width, inside.height()};
}

DWORD CListCtrl::SetExtendedStyle(DWORD styles) {
    const DWORD previous = m_view->ExtendedStyle();
    m_view->SetExtendedStyle(styles);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return m_view->ExtendedStyle();
}

}  // namespace parvex
