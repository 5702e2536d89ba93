// "START": one comparison run, its differences turned into rows of the results list.

#include <cstdio>

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "platform/ui/CWaitCursor.h"
#include "results/ResultRow.h"

namespace parvex {
namespace {

// Nobody reads a desktop program's standard output, but the run leaves its trace there.
void PrintListingFailure(const ListingFailure& failure) {
    std::printf("FindFirstFile failed (%d)\n", failure.error);
}

}  // namespace

void CParvexDlg::OnStart() {
    CWaitCursor wait;
    UpdateData(TRUE);
    m_resultsList.DeleteAllItems();

    std::vector<std::string> ignoreList;
    ignoreList.reserve(m_ignoreList.size());
    for (const CString& name : m_ignoreList) {
        ignoreList.push_back(ToNative(name));
    }
    const ComparisonResult result =
        CompareFolders(ToNative(m_primaryRoot), ToNative(m_secondaryRoot), ignoreList,
                       PrintListingFailure, *m_fileSystem);
    std::fflush(stdout);

    m_resultsList.DeleteColumn(1);
    m_resultsList.DeleteColumn(0);
    CRect rect;
    m_resultsList.GetClientRect(&rect);
    const int width = rect.Width() / 2;
    // The captions count as the dialog always has: "%d".
    m_resultsList.InsertColumn(
        0, QString::asprintf("On Primary (%d files)", static_cast<int>(result.primaryFileCount)),
        LVCFMT_LEFT, width);
    m_resultsList.InsertColumn(
        1,
        QString::asprintf("On Secondary (%d files)", static_cast<int>(result.secondaryFileCount)),
        LVCFMT_LEFT, width);

    int row = 0;
    for (const Difference& difference : result.differences) {
        const ResultRow shown = MakeResultRow(difference);
        m_resultsList.InsertItem(row, {});
        m_resultsList.SetItemText(row, PathColumn(shown.side), ToDisplay(shown.path));
        m_resultsList.SetItemText(row, MessageColumn(shown.side),
                                  QString::fromStdString(shown.message));
        m_resultsList.SetItem(row, 0, LVIF_PARAM, {}, shown.side);
        ++row;
    }
}

}  // namespace parvex
