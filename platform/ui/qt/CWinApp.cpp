#include "platform/ui/CWinApp.h"

#include <QGuiApplication>

namespace parvex {
namespace {
CWinApp* theApp = nullptr;
}

CWinApp::CWinApp() {
    theApp = this;
}

CWinApp::~CWinApp() {
    if (theApp == this) {
        theApp = nullptr;
    }
}

int CWinApp::Run() {
    m_pszAppName = QGuiApplication::applicationDisplayName();
    InitInstance();
    return 0;
}

CWinApp* AfxGetApp() {
    return theApp;
}
CWnd* AfxGetMainWnd() {
    return theApp ? theApp->m_pMainWnd : nullptr;
}

CString AfxGetAppName() {
    return theApp && !theApp->m_pszAppName.IsEmpty()
               ? theApp->m_pszAppName
               : CString(QGuiApplication::applicationDisplayName());
}

}  // namespace parvex
