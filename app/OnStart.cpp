// "START": one comparison run, its differences turned into rows of the results list.

#include <cstdio>

#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "platform/ui/CWaitCursor.h"
#include "results/FailureReport.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnStart() {
    CWaitCursor wait;
    UpdateData(TRUE);
    m_resultsList.DeleteAllItems();

    std::vector<std::string> ignoreList;
    ignoreList.reserve(m_ignoreList.size());
    for (const CString& name : m_ignoreList) {
        ignoreList.push_back(ToNative(name));
    }
    const std::string primaryRoot = ToNative(m_primaryRoot);
    const std::string secondaryRoot = ToNative(m_secondaryRoot);
    std::vector<ListingFailure> failures;
    const ComparisonResult result = CompareFolders(
        primaryRoot, secondaryRoot, ignoreList,
        [&](const ListingFailure& failure) { failures.push_back(failure); }, *m_fileSystem);
    // The window says what failed; standard output keeps the trace, one line a folder.
    for (const ListingFailure& failure : failures) {
        std::printf("parvex: %s\n", DescribeFailure(failure).c_str());
    }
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
        m_resultsList.SetItemText(row, PathColumn(shown.side), ToVisible(shown.path));
        m_resultsList.SetItemBytes(row, shown.path);
        m_resultsList.SetItemText(row, MessageColumn(shown.side),
                                  QString::fromStdString(shown.message));
        m_resultsList.SetItem(row, 0, LVIF_PARAM, {}, shown.side);
        ++row;
    }
    if (!failures.empty()) {
        MessageBox(QString::fromStdString(DescribeFailures(failures, primaryRoot, secondaryRoot)));
    }
}

}  // namespace parvex
