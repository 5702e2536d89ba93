#pragma once

#include <QIcon>

#include "platform/shell/Shell.h"
#include "platform/ui/CDialog.h"

namespace parvex {

// The main dialog: the two roots, the ignore list and the results list, and every action.
class CParvexDlg : public CDialog {
    Q_OBJECT

public:
    explicit CParvexDlg(QWidget* parent = nullptr);

    QIcon m_hIcon;
    CListCtrl m_resultsList;
    CString m_primaryRoot = "H:\\OurPhotos";
    CString m_secondaryRoot = "X:\\.y\\storage\\storage\\OurPhotos";
    CStringList m_ignoreList;

    // Where Explore sends its folders; the desktop's file manager unless a test says otherwise.
    void SetShell(Shell& shell) { m_shell = &shell; }

    // Handlers, reached through the message map.
    void OnPickPrimary();
    void OnPickSecondary();
    void OnIgnore();
    void OnStart();
    void OnCopy();
    void OnExplore();
    void OnResultsItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnResultsItemActivate(NMHDR* pNMHDR, LRESULT* pResult);
    QIcon OnQueryDragIcon() const { return m_hIcon; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    std::span<const MessageMapEntry> GetMessageMap() const override;

private:
    Shell* m_shell = &DesktopShell();
};

// Where the icon of a minimised window is drawn: centred, rounding toward zero.
QPoint MinimisedIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

}  // namespace parvex
