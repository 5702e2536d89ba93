// "Explore", row activation, and the enabling of "Copy" and "Explore" with the selection.

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "res/resource.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnExplore() {
    const int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    const RowSide side = SideOfRow(m_resultsList.GetItemData(item));
    for (const std::string& folder :
         ExploreFolders(side, ToNative(m_primaryRoot), ToNative(m_secondaryRoot),
                        m_resultsList.GetItemBytes(item))) {
        m_shell->Explore(folder);
    }
}

void CParvexDlg::OnResultsItemChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    const bool selected = m_resultsList.GetNextItem(-1, LVNI_SELECTED) != -1;
    GetDlgItem(IDC_EXPLORE)->setEnabled(selected);
    GetDlgItem(IDC_COPY)->setEnabled(selected);
    *pResult = 0;
}

void CParvexDlg::OnResultsItemActivate(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    OnExplore();
    *pResult = 0;
}

}  // namespace parvex
