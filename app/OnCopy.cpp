// "Copy": brings the first selected row's entry across to the side that lacks it.

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "engine/FolderCopy.h"
#include "platform/ui/CWaitCursor.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnCopy() {
    const int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    CWaitCursor wait;
    const RowSide side = SideOfRow(m_resultsList.GetItemData(item));
    const CopyPlan plan = PlanCopy(
        side, m_resultsList.GetItemText(item, MessageColumn(side)).toStdString(),
        ToNative(m_primaryRoot), ToNative(m_secondaryRoot), m_resultsList.GetItemBytes(item));

    if (plan.sourceNamed && IsFolder(*m_fileSystem, plan.source)) {
        // A folder whose inside could not be copied in full is reported, and its row stays.
        if (plan.destinationNamed && CopyFolder(*m_fileSystem, plan.source, plan.destination) &&
            IsFolder(*m_fileSystem, plan.destination)) {
            m_resultsList.DeleteItem(item);
        } else {
            MessageBox("Folder copy failed");
        }
    } else if (plan.sourceNamed && plan.destinationNamed &&
               CopyFile(*m_fileSystem, plan.source, plan.destination, plan.mode) == 0) {
        m_resultsList.DeleteItem(item);
    } else {
        MessageBox("File copy failed");
    }
}

}  // namespace parvex
