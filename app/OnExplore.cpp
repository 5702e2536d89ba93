// "Explore", row activation, and the enabling of "Copy" and "Explore" with the selection.

#include "app/DifferenceRows.h"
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
    const auto* differences = dynamic_cast<const DifferenceRows*>(m_resultsList.GetItemRecords());
    const long long record = m_resultsList.GetItemRecord(item);
    if (!differences || record < 0) {
        return;
    }
    // The roots the row's run compared, whatever the edit boxes hold now.
    std::vector<std::string> failed;
    for (const std::string& folder :
         ExploreFolders(differences->Get(static_cast<std::size_t>(record)), m_rowsPrimaryRoot,
                        m_rowsSecondaryRoot)) {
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
    GetDlgItem(IDC_EXPLORE)->EnableWindow(selected);
    GetDlgItem(IDC_COPY)->EnableWindow(selected);
    *pResult = 0;
}

void CParvexDlg::OnResultsItemActivate(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    OnExplore();
    *pResult = 0;
}

}  // namespace parvex
