// "Copy": brings the first selected row's entry across to the side that lacks it.

#include "app/ParvexDlg.h"
#include "platform/fs/FileCopy.h"
#include "platform/ui/CWaitCursor.h"
#include "results/NativeText.h"

namespace parvex {

void CParvexDlg::OnCopy() {
    const int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    CWaitCursor wait;
    const bool fromSecondary = m_resultsList.GetItemData(item) != 0;
    const std::string path = ToNative(m_resultsList.GetItemText(item, fromSecondary ? 1 : 0));
    const std::string source =
        ToNative(fromSecondary ? m_secondaryRoot : m_primaryRoot) + '/' + path;
    const std::string destination =
        ToNative(fromSecondary ? m_primaryRoot : m_secondaryRoot) + '/' + path;

    if (fs::IsFolder(source)) {
        // A folder whose inside could not be copied in full is reported, and its row stays.
        const bool complete = fs::CopyFolder(source, destination);
        if (complete && fs::IsFolder(destination)) {
            m_resultsList.DeleteItem(item);
        } else {
            MessageBox("Folder copy failed");
        }
    } else if (fs::CopyFile(source, destination) == 0) {
        m_resultsList.DeleteItem(item);
    } else {
        MessageBox("File copy failed");
    }
}

}  // namespace parvex
