// What a report list does the same on both sides of the kit.

#include "platform/ui/CListCtrl.h"

namespace parvex {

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
        SetItemParam(nItem, lParam);
    }
    return TRUE;
}

}  // namespace parvex
