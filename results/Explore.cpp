// "Explore", row activation, and the enabling of "Copy" and "Explore" with the selection.

#include "app/ParvexDlg.h"
#include "res/resource.h"
#include "results/NativeText.h"

namespace parvex {

void CParvexDlg::OnExplore() {
    const int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    const bool onSecondaryOnly = m_resultsList.GetItemData(item) != 0;
    const std::string path = ToNative(m_resultsList.GetItemText(item, onSecondaryOnly ? 1 : 0));
    // The other side first, then the row's own side.
    const CString& first = onSecondaryOnly ? m_primaryRoot : m_secondaryRoot;
    const CString& second = onSecondaryOnly ? m_secondaryRoot : m_primaryRoot;
    for (const CString* root : {&first, &second}) {
        const std::string joined = ToNative(*root) + '/' + path;
        m_shell->Explore(joined.substr(0, joined.rfind('/')));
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
