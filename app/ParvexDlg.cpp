#include "app/ParvexDlg.h"

#include <algorithm>
#include <utility>

#include "app/AboutDlg.h"
#include "app/NativeText.h"
#include "engine/IgnoreSnapshot.h"
#include "platform/fs/SystemFileSystem.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace parvex {

CParvexDlg::CParvexDlg(CWnd* pParentWnd)
    : CDialog(ParvexTemplate(), pParentWnd),
      m_hIcon(LoadAppIcon()),
      m_shell(&DesktopShell()),
      m_fileSystem(&fs::SystemFileSystem()) {
    m_ignoreList.push_back(kDefaultIgnoredName);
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
        if (!strAboutMenu.IsEmpty()) {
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

    ApplyStartUp();
    // Folders dropped onto a root's edit box or its "Pick..." button.
    for (const int id : {IDC_PRIMARY, IDC_PICK_PRIMARY, IDC_SECONDARY, IDC_PICK_SECONDARY}) {
        DragAcceptFiles(id);
    }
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
        (pMsg->hwnd == GetDlgItem(IDC_PRIMARY)->m_hWnd ||
         pMsg->hwnd == GetDlgItem(IDC_SECONDARY)->m_hWnd)) {
        OnStart();
        return TRUE;
    }
    return FALSE;
}

void CParvexDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    const bool closing = std::exchange(m_closing, m_closing || (nID & 0xFFF0) == SC_CLOSE);
    if ((nID & 0xFFF0) == SC_CLOSE) {
        StopForClose();  // "Close" ends the program, run or not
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
    m_closing = closing;
}

// A folder dropped onto a root's edit box or its "Pick..." button types that root over: the
// first of the paths that is a folder (after following links), as its exact name. Files are
// refused, and the pointer says so before the button is released.
BOOL CParvexDlg::OnDropFiles(int id, const std::vector<std::string>& paths, BOOL drop) {
    const auto folder = std::ranges::find_if(
        paths, [this](const std::string& path) { return IsFolder(*m_fileSystem, path); });
    if (folder == paths.end()) {
        return FALSE;
    }
    if (drop) {
        CWnd* edit =
            GetDlgItem(id == IDC_PRIMARY || id == IDC_PICK_PRIMARY ? IDC_PRIMARY : IDC_SECONDARY);
        // Typed over as a whole, so Undo brings back what was there.
        edit->SetSel(0, -1);
        edit->ReplaceSel(ToDisplay(*folder), TRUE);
    }
    return TRUE;
}

}  // namespace parvex
