// "Ignore...": the editor works on a copy; the main dialog takes the copy back whatever the
// editor's result, which changes it only when "OK" was pressed, and then remembers it.

#include "app/ParvexDlg.h"
#include "ignore/IgnoreDialog.h"

namespace parvex {

void CParvexDlg::OnIgnore() {
    CIgnoreDialog dlg;
    dlg.SetMessageSink(GetMessageSink());  // its refusals go where the window's messages go
    for (const CString& name : m_ignoreList) {
        dlg.m_workingList.push_back(name);
    }
    const int result = dlg.DoModal();
    m_ignoreList.clear();
    for (const CString& name : dlg.m_workingList) {
        m_ignoreList.push_back(name);
    }
    if (result == IDOK) {
        SaveIgnoreList();
    }
}

}  // namespace parvex
