#pragma once

#include "platform/ui/ListView.h"
#include "platform/ui/Win.h"

namespace parvex {

// The dialog's handle on a report list control; attached to the control by DDX_Control.
// Every operation works on the rows of the attached ListView.
class CListCtrl {
public:
    void Attach(ListView* view) { m_view = view; }
    ListView* GetView() const { return m_view; }

    int InsertColumn(int nCol, const CString& heading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);

    int InsertItem(int nItem, const CString& text);
    int InsertItem(UINT nMask, int nItem, const CString& text);
    BOOL SetItemText(int nItem, int nSubItem, const CString& text);
    CString GetItemText(int nItem, int nSubItem) const;
    // Sets what the mask names: LVIF_TEXT the text of sub-item nSubItem, LVIF_PARAM the
    // item data (sub-item 0 only).
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, const CString& text, LPARAM lParam);
    LPARAM GetItemData(int nItem) const;
    // Every row replaced by one row for each of `records`, in their order, as a list that asks
    // its owner for what it draws: texts and item data come from the records when needed, and
    // actions read the records, never the texts.
    void SetItemRecords(std::unique_ptr<const ListRecords> records);
    // The records given to SetItemRecords, or null.
    const ListRecords* GetItemRecords() const;
    // The index among GetItemRecords() of the record row nItem shows, or -1 for a row of texts.
    long long GetItemRecord(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);

    // With LVNI_SELECTED: the first selected row after nItem (-1 starts before row 0).
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    int GetItemCount() const;
    // Prepares the list for `nItems` rows in all before they are inserted.
    void SetItemCount(int nItems);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();

    void GetClientRect(CRect* rect) const;
    DWORD SetExtendedStyle(DWORD styles);
    DWORD GetExtendedStyle() const;

private:
    ListView* m_view = nullptr;  // non-owning; the dialog owns its controls
};

}  // namespace parvex
