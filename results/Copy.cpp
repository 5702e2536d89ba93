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
    const CString& sourceRoot = fromSecondary ? m_secondaryRoot : m_primaryRoot;
    const CString& destinationRoot = fromSecondary ? m_primaryRoot : m_secondaryRoot;
    const std::string source = ToNative(sourceRoot) + '/' + path;
    const std::string destination = ToNative(destinationRoot) + '/' + path;
    // An empty root names no folder; joined, it would name the file system's own root.
    const bool rootsGiven = !sourceRoot.isEmpty() && !destinationRoot.isEmpty();

    if (!sourceRoot.isEmpty() && fs::IsFolder(source)) {
        // A folder whose inside could not be copied in full is reported, and its row stays.
        const bool complete = rootsGiven && fs::CopyFolder(source, destination);
        if (complete && fs::IsFolder(destination)) {
            m_resultsList.DeleteItem(item);
        } else {
            MessageBox("Folder copy failed");
        }
    } else if (rootsGiven && fs::CopyFile(source, destination) == 0) {
        m_resultsList.DeleteItem(item);
    } else {
        MessageBox("File copy failed");
    }
}

}  // namespace parvex
