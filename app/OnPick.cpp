// The two "Pick..." buttons: browse for a root folder, starting from the one typed.

#include "app/ParvexDlg.h"
#include "picker/YABFFW.h"

namespace parvex {
namespace {

void PickRoot(CParvexDlg& dialog, const CString& title, CString& root) {
    dialog.UpdateData(TRUE);
    CYABFFW picker(title, root, &dialog);
    if (picker.DoModal() == IDOK) {
        root = picker.GetChosenPath();
        dialog.UpdateData(FALSE);
    }
}

}  // namespace

void CParvexDlg::OnPickPrimary() {
    PickRoot(*this, "Select Primary Folder", m_primaryRoot);
}

void CParvexDlg::OnPickSecondary() {
    PickRoot(*this, "Select Secondary Folder", m_secondaryRoot);
}

}  // namespace parvex
