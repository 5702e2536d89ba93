// "Explore", row activation, and the enabling of "Copy" and "Explore" with the selection.

#include "app/DifferenceRecord.h"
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
    const auto* record = dynamic_cast<const DifferenceRecord*>(m_resultsList.GetItemRecord(item));
    if (!record) {
        return;
    }
    // The roots the row's run compared, whatever the edit boxes hold now.
    std::vector<std::string> failed;
    for (const std::string& folder :
         ExploreFolders(record->Get(), m_rowsPrimaryRoot, m_rowsSecondaryRoot)) {
        if (!m_shell->Explore(folder)) {
            failed.push_back(folder);
        }
    }
    if (!failed.empty()) {
        MessageBox(ToDisplay(DescribeExploreFailure(failed)));
    }
}

void CParvexDlg::OnResultsItemChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    if (m_copy) {
        return;  // "Copy" is "Stop" until the copy ends
    }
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
