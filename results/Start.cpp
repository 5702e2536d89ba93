// "START": one comparison run, its pairs turned into rows of the results list.

#include <cstdio>

#include "app/ParvexDlg.h"
#include "engine/Compare.h"
#include "platform/fs/PosixFolderLister.h"
#include "platform/ui/CWaitCursor.h"
#include "results/NativeText.h"

namespace parvex {
namespace {

// The second character picks the wording. For 'D' the rest of the code is the item count, so
// "RD12" gives "contains 12 items". Other letters than 'D' and 'F' read as a different size.
CString DifferenceMessage(const std::string& code) {
    switch (code[1]) {
        case 'D':
            return "!! Folder missing (contains " + QString::fromStdString(code.substr(2)) +
                   " items)";
        case 'F':
            return "!! File missing";
        default:
            return "!! Exists, different size";
    }
}

// Nobody reads a desktop program's standard output, but the run leaves its trace there.
void PrintListingFailure(const ListingFailure& failure) {
    std::printf("FindFirstFile failed (%d)\n", failure.error);
}

}  // namespace

void CParvexDlg::OnStart() {
    ComparisonResult result;
    CWaitCursor wait;
    // Brings the dialog's fields into the members, so it has to come before the roots are read
    // below.
    UpdateData(TRUE);
    m_resultsList.DeleteAllItems();

    std::vector<std::string> ignoreList;
    ignoreList.reserve(m_ignoreList.size());
    for (const CString& name : m_ignoreList) {
        ignoreList.push_back(ToNative(name));
    }
    CompareFolders(result, ToNative(m_primaryRoot), ToNative(m_secondaryRoot), ignoreList,
                   PrintListingFailure, fs::SystemLister());
    // Pushes the trace out now, as buffered output could otherwise stay unseen while the window is
    // open.
    std::fflush(stdout);

    // The higher index goes first: deleting column 0 first would move the other column down to 0.
    // The columns are rebuilt on each run because their titles hold the file counts.
    m_resultsList.DeleteColumn(1);
    m_resultsList.DeleteColumn(0);
    CRect rect;
    m_resultsList.GetClientRect(&rect);
    const int width = rect.Width() / 2;
    m_resultsList.InsertColumn(
        0, QString::asprintf("On Primary (%d files)", result.primaryFileCount), LVCFMT_LEFT, width);
    m_resultsList.InsertColumn(
        1, QString::asprintf("On Secondary (%d files)", result.secondaryFileCount), LVCFMT_LEFT,
        width);

    int row = 0;
    for (const Difference& pair : result.differences) {
        const CString message = DifferenceMessage(pair.code);
        const CString path = ToDisplay(pair.path);
        // A code starting with 'R' puts the path in column 0 and the message in column 1; another
        // first letter swaps them.
        const LPARAM side = pair.code[0] == 'R' ? 0 : 1;
        if (side == 0) {
            m_resultsList.InsertItem(LVIF_TEXT, row, path);
            m_resultsList.SetItemText(row, 1, message);
        } else {
            m_resultsList.InsertItem(LVIF_TEXT, row, message);
            m_resultsList.SetItemText(row, 1, path);
        }
        // OnExplore reads this value back to learn which column holds the path and which root is
        // the row's own, so it must agree with the columns filled above.
        m_resultsList.SetItem(row, 0, LVIF_PARAM, {}, side);
        ++row;
    }
}

}  // namespace parvex
