#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/ComparisonRun.h"
#include "app/CopyRun.h"
#include "app/SecondClick.h"
#include "app/StartUp.h"
#include "engine/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CWaitCursor.h"

namespace parvex {

// The main dialog: the two roots, the ignore list and the results list, and every action.
class CParvexDlg : public CDialog {
public:
    explicit CParvexDlg(CWnd* pParentWnd = nullptr);
    ~CParvexDlg() override;

    HICON m_hIcon;
    CListCtrl m_resultsList;
    CString m_primaryRoot;  // empty until the command line or the remembered roots fill it
    CString m_secondaryRoot;
    CStringList m_ignoreList;
    bool m_compareContents = false;  // the system menu's check mark; read by START

    // Where Explore sends its folders; the desktop's file manager unless a test says otherwise.
    void SetShell(Shell& shell) { m_shell = &shell; }
    // What START scans and Copy writes to; the real file system unless a test says otherwise.
    void SetFileSystem(FileSystem& fileSystem) { m_fileSystem = &fileSystem; }

    // True while a START runs.
    bool Running() const { return m_run != nullptr; }
    // True while a Copy runs.
    bool Copying() const { return m_copy != nullptr; }

    // Fills the list with a run's differences, captions with its counts, and says what could
    // not be read. The rows belong to that run: Copy and Explore act between the roots given,
    // which it compared, whatever the edit boxes hold later.
    void ShowOutcome(ComparisonRun::Outcome outcome, std::string primaryRoot,
                     std::string secondaryRoot);

    // Handlers, reached through the message map.
    void OnPickPrimary();
    void OnPickSecondary();
    void OnIgnore();
    void OnStart();
    void OnCopy();
    void OnExplore();
    void OnResultsItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnResultsItemActivate(NMHDR* pNMHDR, LRESULT* pResult);

    // Roots from the command line and what is remembered between runs (app/StartUp.cpp).
    StartUp m_startUp;
    void ApplyStartUp();
    void SaveSettings();
    void SaveIgnoreList();
    void SaveCompareContents();
    // Sets whether START compares contents, with the menu item's check mark.
    void SetCompareContents(bool compareContents);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    void OnClose() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnDropFiles(int id, const std::vector<std::string>& paths, BOOL drop) override;
    void OnDestroy() override;
    std::span<const MessageMapEntry> GetMessageMap() const override;

private:
    void StartRun();
    void OnRunFinished();
    void ShowProgress();
    void SetRunning(bool running);
    void SetCaptions(const CString& primary, const CString& secondary);
    void OnCopyFinished();
    void SetCopying(bool copying);
    CString CopyProgressText() const;
    void NoteEnd(bool byItself);
    bool JustEndedByItself() const;
    // Ends what runs (a START or a Copy) because the window closes.
    void StopForClose();

    using Clock = std::chrono::steady_clock;
    // An Esc this soon after a run or copy ended by itself was meant to stop it: not a close.
    static constexpr Clock::duration kLateStop = std::chrono::seconds(1);
    static constexpr UINT_PTR kProgressTimer = 1;
    static constexpr UINT kProgressMs = 200;

    std::unique_ptr<ComparisonRun> m_run;  // the START in progress, if any
    std::unique_ptr<CopyRun> m_copy;       // the Copy in progress, if any
    // The rows being copied, in the order of the copy's rows, as indices of the list's records
    // (which stay while a copy runs: START waits for it).
    std::vector<long long> m_copyRecords;
    std::string m_copyRefusals;  // selected rows Copy refused, told with its outcome
    std::optional<CWaitCursor> m_runCursor;
    Clock::time_point m_runStart;                // of the START or Copy in progress
    std::optional<Clock::time_point> m_endTime;  // when a run or copy ended by itself
    // Tells the end of the START in progress from that of one stopped for the window's close.
    unsigned long m_runSerial = 0;
    bool m_closing = false;  // the close box or "Close" is being handled
    // The roots the rows' run compared: Copy and Explore act on these, never on the boxes.
    std::string m_rowsPrimaryRoot, m_rowsSecondaryRoot;
    // What those roots were when compared, where they could be opened: Copy writes only into
    // the same folders.
    std::optional<FolderId> m_rowsPrimaryId, m_rowsSecondaryId;
    // The presses on START and on Copy, so that a double click is not a Stop.
    SecondClick m_startClicks;
    SecondClick m_copyClicks;
    Shell* m_shell;            // non-owning
    FileSystem* m_fileSystem;  // non-owning
};

}  // namespace parvex
