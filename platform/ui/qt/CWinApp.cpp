/*
 * Run copies Qt's display name into the application object before InitInstance runs, and
 * AfxGetAppName asks Qt itself while that copy is empty.
 */
#include <QGuiApplication>

#include "platform/ui/CWinApp.h"

namespace parvex {

int CWinApp::Run() {
    m_pszAppName = QGuiApplication::applicationDisplayName();
    InitInstance();
    return 0;
}

CString AfxGetAppName() {
    const CWinApp* app = AfxGetApp();
    return app && !app->m_pszAppName.IsEmpty() ? app->m_pszAppName
                                               : CString(QGuiApplication::applicationDisplayName());
}

}  // namespace parvex
