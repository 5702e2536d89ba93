#include "app/ParvexApp.h"

#include "app/ParvexDlg.h"

namespace parvex {

BOOL CParvexApp::InitInstance() {
    CWinApp::InitInstance();

    CParvexDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the program ends with the dialog, and nothing is saved.
    return FALSE;
}

}  // namespace parvex
