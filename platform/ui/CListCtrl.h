#pragma once

#include <memory>

#include "platform/ui/CWnd.h"
#include "platform/ui/ListRecords.h"

namespace parvex {

class ListView;

// The dialog's handle on a report list control; attached to the control by DDX_Control.
// Every operation works on the rows of the attached control.
class CListCtrl : public CWnd {
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    // Binds this handle to the list control `hWnd`, once.
    void Attach(HWND hWnd);

    int InsertColumn(int nCol, const CString& heading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    // The heading of column nCol; empty when there is none.
    CString GetColumnText(int nCol) const;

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

    // A line or two shown in the middle of the list while it has no rows (progress, or why
    // it is empty); screen readers get it as the list's description.
    void SetEmptyText(const CString& text);
    // A line or two shown in a box at the foot of the list, over its rows (the progress of
    // an action on them); empty hides it.
    void SetStatusText(const CString& text);

#ifndef _WIN32
    // The Qt control behind this handle, for the Qt side and its tests.
    ListView* GetView() const;
#endif

private:
    // The item data of row nItem, a row that exists; in each side's row store.
    void SetItemParam(int nItem, LPARAM lParam);

#ifdef _WIN32
    friend struct ListAccess;
    struct Rows;
    // Deleted where Rows is known: the constructor above is defined here, and a member's
    // deleter must be complete wherever a constructor is.
    struct DeleteRows {
        void operator()(Rows* rows) const;
    };
    std::unique_ptr<Rows, DeleteRows> rows_;  // what the control in virtual mode shows
#endif
};

}  // namespace parvex
