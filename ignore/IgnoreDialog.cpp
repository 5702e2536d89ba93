/*
 * Shows the ignore list as rows and lets the user add, replace and delete them. The edits touch
 * only the list control, and OnOKButton alone writes the rows back to m_workingList. UpdateData
 * carries the typed name between its field and m_name, and NameFits judges m_name before a row is
 * added or changed.
 */
#include "ignore/IgnoreDialog.h"

#include "ignore/IgnoredName.h"

#include "res/Resources.h"
#include "res/resource.h"

namespace parvex {

CIgnoreDialog::CIgnoreDialog(CWnd* pParentWnd) : CDialog(IgnoreTemplate(), pParentWnd) {}

std::span<const MessageMapEntry> CIgnoreDialog::GetMessageMap() const {
    static const MessageMapEntry map[] = {
        OnClicked(IDC_ADD, &CIgnoreDialog::OnAdd),
        OnClicked(IDC_DELETE, &CIgnoreDialog::OnDelete),
        OnNotify(LVN_ITEMCHANGED, IDC_NAMES, &CIgnoreDialog::OnNamesItemChanged),
        OnClicked(IDC_CANCEL_BUTTON, &CIgnoreDialog::OnCancelButton),
        OnClicked(IDC_OK_BUTTON, &CIgnoreDialog::OnOKButton),
    };
    return map;
}

void CIgnoreDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAMES, m_namesList);
    DDX_Text(pDX, IDC_NAME, m_name);
}

BOOL CIgnoreDialog::OnInitDialog() {
    // The base call comes first: as in MFC, it runs DoDataExchange, which ties m_namesList to its
    // control, and the lines below need that control.
    CDialog::OnInitDialog();
    CRect rect;
    m_namesList.GetClientRect(&rect);
    m_namesList.InsertColumn(0, "Ignored Filenames", LVCFMT_LEFT, rect.Width() - 50);
    int row = 0;
    for (const CString& name : m_workingList) {
        m_namesList.InsertItem(row++, name);
    }
    return TRUE;
}

// False, with the reason shown, when the name cannot take its place in the list; row `except`
// is the one it would replace (-1 for none).
bool CIgnoreDialog::NameFits(int except) {
    // Reads m_name as it stands, so callers run UpdateData(TRUE) first. With rows a, b, c and
    // `except` 1, only a and c are compared, so row b may be replaced by b itself. With -1 no row
    // is skipped.
    std::vector<CString> others;
    for (int row = 0; row < m_namesList.GetItemCount(); ++row) {
        if (row != except) {
            others.push_back(m_namesList.GetItemText(row, 0));
        }
    }
    const std::string refusal = RefuseIgnoredName(m_name, others);
    if (!refusal.empty()) {
        MessageBox(CString::FromUtf8(refusal));
    }
    return refusal.empty();
}

void CIgnoreDialog::OnAdd() {
    UpdateData(TRUE);
    if (m_name.IsEmpty() || !NameFits(-1)) {
        return;
    }
    m_namesList.InsertItem(m_namesList.GetItemCount(), m_name);
}

void CIgnoreDialog::OnDelete() {
    const int item = m_namesList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    // Only the row goes; m_workingList keeps the name, so Cancel leaves the list as it was.
    m_namesList.DeleteItem(item);
}

void CIgnoreDialog::OnNamesItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* pNMLV = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    const UINT selected = m_namesList.GetSelectedCount();
    GetDlgItem(IDC_DELETE)->EnableWindow(selected != 0);
    if (selected != 0) {
        m_name = m_namesList.GetItemText(pNMLV->iItem, 0);
        UpdateData(FALSE);
    }
    *pResult = 0;
}

void CIgnoreDialog::OnCancelButton() {
    OnCancel();
}

void CIgnoreDialog::OnOKButton() {
    // Rebuilt from the rows, so deleted names drop out, and done before OnOK so the list is
    // complete when the dialog ends.
    m_workingList.clear();
    for (int row = 0; row < m_namesList.GetItemCount(); ++row) {
        m_workingList.push_back(m_namesList.GetItemText(row, 0));
    }
    OnOK();
}

// Enter in the name field adds the name, or replaces the selected row's; it never ends the
// editor.
BOOL CIgnoreDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN ||
        pMsg->hwnd != GetDlgItem(IDC_NAME)->m_hWnd) {
        return FALSE;
    }
    UpdateData(TRUE);
    if (m_name.IsEmpty()) {
        // TRUE marks the key as handled, here and for a refused name below, so Enter does not go
        // on to the default button.
        return TRUE;
    }
    const int item = m_namesList.GetNextItem(-1, LVNI_SELECTED);
    // With no row selected `item` is -1, which NameFits takes as replacing none, and the name is
    // then appended.
    if (!NameFits(item)) {
        return TRUE;
    }
    if (item == -1) {
        m_namesList.InsertItem(m_namesList.GetItemCount(), m_name);
    } else {
        m_namesList.SetItemText(item, 0, m_name);
    }
    return TRUE;
}

}  // namespace parvex
