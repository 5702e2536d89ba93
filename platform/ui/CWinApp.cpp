#include "platform/ui/CWinApp.h"

#include <QCoreApplication>
#include <QFileInfo>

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

int CWinApp::Run(const char* argv0) {
    m_pszAppName = QFileInfo(QString::fromLocal8Bit(argv0)).completeBaseName();
    QCoreApplication::setApplicationName(m_pszAppName);
    InitInstance();
    return 0;
}

CWinApp* AfxGetApp() {
    return theApp;
}
QWidget* AfxGetMainWnd() {
    return theApp ? theApp->m_pMainWnd : nullptr;
}

CString AfxGetAppName() {
    return theApp && !theApp->m_pszAppName.isEmpty() ? theApp->m_pszAppName
                                                     : QCoreApplication::applicationName();
}

}  // namespace parvex
