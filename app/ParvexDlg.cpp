#include "app/ParvexDlg.h"

#include <QScopedValueRollback>

#include "app/AboutDlg.h"
#include "app/RootDrop.h"
#include "engine/IgnoreSnapshot.h"
#include "platform/fs/SystemFileSystem.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace parvex {

CParvexDlg::CParvexDlg(QWidget* parent)
    : CDialog(ParvexTemplate(), parent),
      m_shell(&DesktopShell()),
      m_fileSystem(&fs::SystemFileSystem()) {
    m_hIcon = LoadAppIcon();
    m_ignoreList.append(kDefaultIgnoredName);
    connect(&m_progressTimer, &QTimer::timeout, this, &CParvexDlg::ShowProgress);
}

std::span<const MessageMapEntry> CParvexDlg::GetMessageMap() const {
    static const MessageMapEntry map[] = {
        OnClicked(IDC_PICK_PRIMARY, &CParvexDlg::OnPickPrimary),
        OnClicked(IDC_PICK_SECONDARY, &CParvexDlg::OnPickSecondary),
        OnClicked(IDC_IGNORE, &CParvexDlg::OnIgnore),
        OnClicked(IDC_START, &CParvexDlg::OnStart),
        OnClicked(IDC_COPY, &CParvexDlg::OnCopy),
        OnClicked(IDC_EXPLORE, &CParvexDlg::OnExplore),
        OnNotify(LVN_ITEMCHANGED, IDC_RESULTS, &CParvexDlg::OnResultsItemChanged),
        OnNotify(LVN_ITEMACTIVATE, IDC_RESULTS, &CParvexDlg::OnResultsItemActivate),
    };
    return map;
}

void CParvexDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESULTS, m_resultsList);
    DDX_Text(pDX, IDC_PRIMARY, m_primaryRoot);
    DDX_Text(pDX, IDC_SECONDARY, m_secondaryRoot);
}

BOOL CParvexDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        const CString strAboutMenu = LoadStringResource(IDS_ABOUTBOX);
        if (!strAboutMenu.isEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
        // Checked when START is to compare the bytes of files of one size; StartUp sets it.
        pSysMenu->AppendMenu(MF_STRING, IDM_COMPARE_CONTENTS,
                             LoadStringResource(IDS_COMPARE_CONTENTS));
    }
    SetIcon(m_hIcon, TRUE);

    CRect rect;
    m_resultsList.GetClientRect(&rect);
    const int width = rect.Width() / 2;
    m_resultsList.InsertColumn(0, "On Primary", LVCFMT_LEFT, width);
    m_resultsList.InsertColumn(1, "On Secondary", LVCFMT_LEFT, width);
    m_resultsList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                   LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT);

    m_startClicks = new SecondClick(GetDlgItem(IDC_START));
    m_copyClicks = new SecondClick(GetDlgItem(IDC_COPY));
    ApplyStartUp();
    new RootDrop(*this,
                 *m_fileSystem);  // folders dropped onto a root's edit box or "Pick..." button
    return TRUE;
}

void CParvexDlg::SetCompareContents(bool compareContents) {
    m_compareContents = compareContents;
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        pSysMenu->CheckMenuItem(IDM_COMPARE_CONTENTS,
                                MF_BYCOMMAND | (compareContents ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Enter in a root's edit box means "go": it runs START instead of ending the program.
BOOL CParvexDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == GetDlgItem(IDC_PRIMARY) || pMsg->hwnd == GetDlgItem(IDC_SECONDARY))) {
        OnStart();
        return TRUE;
    }
    return FALSE;
}

void CParvexDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    const QScopedValueRollback closing(m_closing, (nID & 0xFFF0) == SC_CLOSE);
    if ((nID & 0xFFF0) == SC_CLOSE && m_run) {
        m_run.reset();  // "Close" ends the program, run or not
        SetRunning(false);
    }
    if ((nID & 0xFFF0) == SC_CLOSE && m_copy) {
        m_copy.reset();  // the file at hand is removed; what was complete stays
        m_copyRecords.clear();
        SetCopying(false);
    }
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((nID & 0xFFF0) == IDM_COMPARE_CONTENTS) {
        SetCompareContents(!m_compareContents);  // for the next START; a run goes on as it began
        SaveCompareContents();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

}  // namespace parvex
