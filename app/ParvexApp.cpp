#include "app/ParvexApp.h"

#include <optional>

#include "app/ParvexDlg.h"
#include "app/Settings.h"

namespace parvex {

BOOL CParvexApp::InitInstance() {
    CWinApp::InitInstance();

    std::optional<Settings> settings;
    if (!m_settingsPlace.IsEmpty()) {
        settings.emplace(m_settingsPlace);
    }
    CParvexDlg dlg;
    dlg.m_startUp = {m_roots, settings ? &*settings : nullptr};
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the program ends with the dialog.
    return FALSE;
}

}  // namespace parvex
