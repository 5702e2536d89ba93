#include "app/ParvexApp.h"

#include "app/ParvexDlg.h"

namespace parvex {

BOOL CParvexApp::InitInstance() {
    InitCommonControlsEx();
    CWinApp::InitInstance();
    SetRegistryKey("Local AppWizard-Generated Applications");

    CParvexDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the program ends with the dialog, and nothing is saved.
    return FALSE;
}

}  // namespace parvex
