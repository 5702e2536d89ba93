// "Copy": brings every selected row's entry across to the side that lacks it, one row after
// the other on a thread of their own. While it runs, "Copy" reads "Stop", the list shows its
// progress, and nothing else can be changed.

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <utility>

#include "app/DifferenceRows.h"
#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "res/resource.h"
#include "results/CopyReport.h"
#include "results/DataSize.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnCopy() {
    if (m_copy) {
        // The second click of a double click, or one right after it, is not a Stop.
        if (!m_copyClicks.TooSoon(GetMessageTime())) {
            m_copy->Stop();  // ends within the file at hand, which is removed
        }
        return;
    }
    const auto* differences = dynamic_cast<const DifferenceRows*>(m_resultsList.GetItemRecords());
    std::vector<RowCopy> rows;
    std::vector<long long> records;
    std::string refusals;
    for (int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED); item != -1;
         item = m_resultsList.GetNextItem(item, LVNI_SELECTED)) {
        const long long record = m_resultsList.GetItemRecord(item);
        if (!differences || record < 0) {
            continue;
        }
        const Difference row = differences->Get(static_cast<std::size_t>(record));
        // The roots the row's run compared, whatever the edit boxes hold now.
        if (const std::string refusal = RefuseCopy(row, m_rowsPrimaryRoot, m_rowsSecondaryRoot);
            !refusal.empty()) {
            refusals += (refusals.empty() ? "" : "\n\n") + refusal;
            continue;
        }
        std::optional<CopyRequest> request = PlanCopy(row, m_rowsPrimaryRoot, m_rowsSecondaryRoot);
        if (!request) {
            continue;
        }
        const bool fromPrimary = row.side == Side::Primary;
        request->sourceRootId = fromPrimary ? m_rowsPrimaryId : m_rowsSecondaryId;
        request->destinationRootId = fromPrimary ? m_rowsSecondaryId : m_rowsPrimaryId;
        rows.push_back({std::move(*request), row.side, {}, false});
        records.push_back(record);
    }
    if (rows.empty()) {
        if (!refusals.empty()) {
            MessageBox(CString::FromUtf8(refusals));
        }
        return;
    }
    m_copyClicks.Started(GetMessageTime());
    m_copyRefusals = std::move(refusals);
    m_copyRecords = std::move(records);
    const unsigned long serial = ++m_runSerial;
    m_copy = std::make_unique<CopyRun>(*m_fileSystem, std::move(rows), [this, serial] {
        PostCall([this, serial] {
            if (m_copy && m_runSerial == serial) {
                OnCopyFinished();
            }
        });
    });
    m_runStart = Clock::now();
    SetCopying(true);
    ShowProgress();
}

void CParvexDlg::OnCopyFinished() {
    const std::unique_ptr<CopyRun> copy = std::move(m_copy);
    const std::vector<RowCopy>& rows = copy->Rows();
    // The rows that arrived go, wherever they are now; the others stay, still selected.
    std::unordered_set<long long> arrived;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Arrived()) {
            arrived.insert(m_copyRecords[i]);
        }
    }
    m_copyRecords.clear();
    for (int row = m_resultsList.GetItemCount() - 1; row >= 0 && !arrived.empty(); --row) {
        if (arrived.erase(m_resultsList.GetItemRecord(row)) > 0) {
            m_resultsList.DeleteItem(row);
        }
    }
    // A Stop that came when every row was done already did not stop it: an Esc that follows
    // is as late as the Stop was.
    const bool cutShort =
        std::ranges::any_of(rows,
                            [](const RowCopy& row) { return row.outcome.error == ECANCELED; }) ||
        (copy->Progress().Cancelled() &&
         std::ranges::any_of(rows, [](const RowCopy& row) { return !row.attempted; }) &&
         std::ranges::none_of(
             rows, [](const RowCopy& row) { return row.outcome.failedRoot != CopyRoot::None; }));
    NoteEnd(!cutShort);
    SetCopying(false);  // after the rows went, so the buttons follow what is still selected
    std::string message = copy->Error().IsEmpty() ? DescribeCopies(rows) : std::string();
    if (!m_copyRefusals.empty()) {
        message += (message.empty() ? "" : "\n\n") + std::exchange(m_copyRefusals, {});
    }
    if (!copy->Error().IsEmpty()) {
        MessageBox(copy->Error());
    } else if (!message.empty()) {
        MessageBox(CString::FromUtf8(message));
    }
}

CString CParvexDlg::CopyProgressText() const {
    const CopyProgress& progress = m_copy->Progress();
    if (progress.Cancelled()) {
        return "Stopping the copy...";
    }
    const std::size_t rows = m_copyRecords.size();
    const std::string row = rows > 1 ? "row " + std::to_string(m_copy->RowAt() + 1) + " of " +
                                           std::to_string(rows) + ", "
                                     : "";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_runStart).count();
    const auto files = static_cast<unsigned long long>(progress.Files());
    return CString::Format("Copying... %lld s: %s%llu %s, %s copied\n",
                           static_cast<long long>(seconds), row.c_str(), files,
                           files == 1 ? "file" : "files",
                           FormatDataSize(progress.Bytes()).c_str()) +
           ToVisible(progress.File());
}

// While a copy runs only "Copy", now "Stop", answers; the list keeps its rows in place.
void CParvexDlg::SetCopying(bool copying) {
    for (const int id : {IDC_PRIMARY, IDC_SECONDARY, IDC_PICK_PRIMARY, IDC_PICK_SECONDARY,
                         IDC_IGNORE, IDC_START, IDC_EXPLORE, IDC_RESULTS}) {
        GetDlgItem(id)->EnableWindow(!copying);
    }
    GetDlgItem(IDC_COPY)->SetWindowText(copying ? "Stop" : "Copy");
    if (copying) {
        m_runCursor.emplace();
        SetTimer(kProgressTimer, kProgressMs);
        return;
    }
    KillTimer(kProgressTimer);
    m_runCursor.reset();
    m_resultsList.SetStatusText({});
    const bool selected = m_resultsList.GetNextItem(-1, LVNI_SELECTED) != -1;
    GetDlgItem(IDC_EXPLORE)->EnableWindow(selected);
    GetDlgItem(IDC_COPY)->EnableWindow(selected);
}

// A run or copy that ended by itself: an Esc meant to stop it may still be on its way.
void CParvexDlg::NoteEnd(bool byItself) {
    if (byItself) {
        m_endTime = Clock::now();
    } else {
        m_endTime.reset();
    }
}

bool CParvexDlg::JustEndedByItself() const {
    return m_endTime && Clock::now() - *m_endTime < kLateStop;
}

}  // namespace parvex
