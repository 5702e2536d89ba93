#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/ComparisonRun.h"
#include "engine/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CWaitCursor.h"

namespace parvex {

// The main dialog: the two roots, the ignore list and the results list, and every action.
class CParvexDlg : public CDialog {
    Q_OBJECT

public:
    explicit CParvexDlg(QWidget* parent = nullptr);
    ~CParvexDlg() override;

    QIcon m_hIcon;
    CListCtrl m_resultsList;
    CString m_primaryRoot;  // drive-letter defaults have no meaning here: empty at first
    CString m_secondaryRoot;
    CStringList m_ignoreList;

    // Where Explore sends its folders; the desktop's file manager unless a test says otherwise.
    void SetShell(Shell& shell) { m_shell = &shell; }
    // What START scans and Copy writes to; the real file system unless a test says otherwise.
    void SetFileSystem(FileSystem& fileSystem) { m_fileSystem = &fileSystem; }

    // True while a START runs.
    bool Running() const { return m_run != nullptr; }

    // Handlers, reached through the message map.
    void OnPickPrimary();
    void OnPickSecondary();
    void OnIgnore();
    void OnStart();
    void OnCopy();
    void OnExplore();
    void OnResultsItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnResultsItemActivate(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;
    std::span<const MessageMapEntry> GetMessageMap() const override;

private:
    void StartRun();
    void OnRunFinished();
    void ShowProgress();
    void SetRunning(bool running);
    void SetCaptions(const QString& primary, const QString& secondary);
    void FillResults(const ComparisonRun::Outcome& outcome);

    std::unique_ptr<ComparisonRun> m_run;  // the START in progress, if any
    std::optional<CWaitCursor> m_runCursor;
    QTimer m_progressTimer;
    QElapsedTimer m_runClock;
    std::string m_runPrimaryRoot, m_runSecondaryRoot;
    Shell* m_shell;            // non-owning
    FileSystem* m_fileSystem;  // non-owning
};

}  // namespace parvex
