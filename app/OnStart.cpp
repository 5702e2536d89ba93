// "START": one comparison run on a thread of its own, its differences made into the results
// list's rows as they are found and shown when it ends. While it runs the list shows its
// progress, START reads "Stop", and nothing that feeds the run can be changed.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "app/DifferenceRows.h"
#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "engine/RootNesting.h"
#include "res/resource.h"
#include "results/DataSize.h"
#include "results/FailureReport.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnStart() {
    if (m_run) {
        // The second click of a double click, or one right after it, is not a Stop.
        if (!m_startClicks.TooSoon(GetMessageTime())) {
            m_run->Stop();  // the run ends at its next folder and reports itself stopped
        }
        return;
    }
    m_startClicks.Started(GetMessageTime());
    StartRun();
}

// A relative root means the folder Parvex was started in: resolved once, here, so that what
// is compared, shown and remembered is the folder meant now, wherever Parvex starts next.
static CString Absolute(const CString& root) {
    const std::filesystem::path path = ToPath(ToNative(root));
    std::error_code error;
    if (root.IsEmpty() || path.is_absolute()) {
        return root;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? root : ToDisplay(FromPath(absolute));
}

void CParvexDlg::StartRun() {
    UpdateData(TRUE);
    m_primaryRoot = Absolute(m_primaryRoot);
    m_secondaryRoot = Absolute(m_secondaryRoot);
    UpdateData(FALSE);
    SaveSettings();
    m_resultsList.DeleteAllItems();
    SetCaptions("On Primary", "On Secondary");  // the old counts belong to the old rows
    std::vector<std::string> ignoreList;
    ignoreList.reserve(m_ignoreList.size());
    for (const CString& name : m_ignoreList) {
        ignoreList.push_back(ToNative(name));
    }
    const std::string primaryRoot = ToNative(m_primaryRoot);
    const std::string secondaryRoot = ToNative(m_secondaryRoot);
    // A backup kept inside the folder it backs up (or the reverse) is not its content.
    const std::optional<RootNesting> nesting = FindRootNesting(primaryRoot, secondaryRoot);
    if (nesting) {
        const bool inPrimary = nesting->secondaryInsidePrimary;
        MessageBox(CString::FromUtf8(
            std::string("The ") + (inPrimary ? "Secondary" : "Primary") + " root lies inside the " +
            (inPrimary ? "Primary" : "Secondary") + " root, as " + QuotedPath(nesting->innerPath) +
            ". It is left out of the " + (inPrimary ? "Primary" : "Secondary") + " side."));
    }
    CompareOptions options;
    options.nesting = nesting;
    options.compareContents = m_compareContents;
    // The end comes on the run's thread and is handed to the window's, unless that run was
    // ended (the window closing) in the meantime.
    const unsigned long serial = ++m_runSerial;
    m_run =
        std::make_unique<ComparisonRun>(*m_fileSystem, primaryRoot, secondaryRoot,
                                        std::move(ignoreList), std::move(options), [this, serial] {
                                            PostCall([this, serial] {
                                                if (m_run && m_runSerial == serial) {
                                                    OnRunFinished();
                                                }
                                            });
                                        });
    m_runStart = Clock::now();
    SetRunning(true);
    ShowProgress();
}

void CParvexDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kProgressTimer) {
        ShowProgress();
    }
}

void CParvexDlg::ShowProgress() {
    if (m_copy) {
        m_resultsList.SetStatusText(CopyProgressText());
        return;
    }
    if (!m_run) {
        return;
    }
    RunProgress& progress = m_run->Progress();
    const CString folder = ToVisible(progress.Folder());
    progress.RequestFolder();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_runStart).count();
    CString text =
        progress.Cancelled()
            ? CString("Stopping...")
            : CString::Format(
                  "Comparing... %lld s\nPrimary: %llu entries read, "
                  "Secondary: %llu entries read\n",
                  static_cast<long long>(seconds),
                  static_cast<unsigned long long>(progress.Entries(RunProgress::kPrimary)),
                  static_cast<unsigned long long>(progress.Entries(RunProgress::kSecondary))) +
                  folder;
    // Once files are compared byte for byte, the bytes say how far it is.
    if (const std::uint64_t total = progress.ContentTotal(); total > 0 && !progress.Cancelled()) {
        text += CString::FromUtf8(
            "\nComparing contents: " + FormatDataSize(progress.ContentCompared()) + " of " +
            FormatDataSize(total));
    }
    m_resultsList.SetEmptyText(text);
}

// Everything that feeds a run waits until it ends; START becomes the way to stop it.
void CParvexDlg::SetRunning(bool running) {
    for (const int id : {IDC_PRIMARY, IDC_SECONDARY, IDC_PICK_PRIMARY, IDC_PICK_SECONDARY,
                         IDC_IGNORE, IDC_COPY, IDC_EXPLORE}) {
        GetDlgItem(id)->EnableWindow(!running && id != IDC_COPY && id != IDC_EXPLORE);
    }
    GetDlgItem(IDC_START)->SetWindowText(running ? "Stop" : "START");
    if (running) {
        m_runCursor.emplace();
        SetTimer(kProgressTimer, kProgressMs);
    } else {
        KillTimer(kProgressTimer);
        m_runCursor.reset();
    }
}

void CParvexDlg::SetCaptions(const CString& primary, const CString& secondary) {
    m_resultsList.DeleteColumn(1);
    m_resultsList.DeleteColumn(0);
    CRect rect;
    m_resultsList.GetClientRect(&rect);
    const int width = rect.Width() / 2;
    m_resultsList.InsertColumn(0, primary, LVCFMT_LEFT, width);
    m_resultsList.InsertColumn(1, secondary, LVCFMT_LEFT, width);
}

void CParvexDlg::OnRunFinished() {
    ComparisonRun::Outcome outcome = m_run->TakeOutcome();
    const std::unique_ptr<ComparisonRun> run = std::move(m_run);
    NoteEnd(outcome.end != ComparisonRun::Outcome::End::Stopped);
    SetRunning(false);
    switch (outcome.end) {
        case ComparisonRun::Outcome::End::Compared:
            m_rowsPrimaryId = outcome.primaryRootId;
            m_rowsSecondaryId = outcome.secondaryRootId;
            ShowOutcome(std::move(outcome), run->PrimaryRoot(), run->SecondaryRoot());
            break;
        case ComparisonRun::Outcome::End::Stopped:
            SetCaptions("On Primary", "On Secondary");
            m_resultsList.SetEmptyText("The comparison was stopped.");
            break;
        case ComparisonRun::Outcome::End::Failed:
            SetCaptions("On Primary", "On Secondary");
            m_resultsList.SetEmptyText({});
            MessageBox(outcome.error);
            break;
    }
}

void CParvexDlg::ShowOutcome(ComparisonRun::Outcome outcome, std::string primaryRoot,
                             std::string secondaryRoot) {
    m_rowsPrimaryRoot = std::move(primaryRoot);
    m_rowsSecondaryRoot = std::move(secondaryRoot);
    m_resultsList.DeleteAllItems();
    // A finished run that found nothing says so: an empty list alone looks like no run.
    m_resultsList.SetEmptyText(outcome.rows.Count() == 0 ? CString("No differences") : CString());
    // The captions count with "%d".
    SetCaptions(
        CString::Format("On Primary (%d files)", static_cast<int>(outcome.primaryFileCount)),
        CString::Format("On Secondary (%d files)", static_cast<int>(outcome.secondaryFileCount)));
    // The rows as the run made them, in one piece: the list asks them for what it draws.
    m_resultsList.SetItemRecords(std::make_unique<DifferenceRows>(std::move(outcome.rows)));
    // The window says what failed; standard output keeps the trace, one line a folder.
    for (const ListingFailure& failure : outcome.failures) {
        std::printf("parvex: %s\n", DescribeFailure(failure).c_str());
    }
    std::fflush(stdout);
    if (!outcome.failures.empty()) {
        MessageBox(CString::FromUtf8(
            DescribeFailures(outcome.failures, m_rowsPrimaryRoot, m_rowsSecondaryRoot)));
    }
}

// Esc stops a run or a copy instead of ending the program; with neither it ends the dialog,
// unless one has just ended by itself: that Esc came too late to stop it, and closing the
// window would lose the list.
void CParvexDlg::OnCancel() {
    if (m_run) {
        m_run->Stop();
        return;
    }
    if (m_copy) {
        m_copy->Stop();
        return;
    }
    if (JustEndedByItself() && !m_closing) {
        return;  // the close box and "Close" always close
    }
    CDialog::OnCancel();
}

// Closing the window stops the run or the copy, waits for its thread, and ends the program.
void CParvexDlg::OnClose() {
    const bool closing = std::exchange(m_closing, true);
    StopForClose();
    CDialog::OnClose();
    m_closing = closing;
}

void CParvexDlg::StopForClose() {
    if (m_run) {
        m_run.reset();
        SetRunning(false);
    }
    if (m_copy) {
        m_copy.reset();  // the file at hand is removed; what was complete stays
        m_copyRecords.clear();
        SetCopying(false);
    }
}

CParvexDlg::~CParvexDlg() {
    m_run.reset();  // before the file system and the list they work with go
    m_copy.reset();
}

}  // namespace parvex
