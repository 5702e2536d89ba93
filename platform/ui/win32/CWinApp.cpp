#include "platform/ui/CWinApp.h"

namespace parvex {
namespace {

CWinApp* theApp = nullptr;
// The name message boxes carry when the application object names none.
constexpr const char* kDefaultAppName = "Parvex";

}  // namespace

CWinApp::CWinApp() {
    theApp = this;
}

CWinApp::~CWinApp() {
    if (theApp == this) {
        theApp = nullptr;
    }
}

int CWinApp::Run() {
    // The list view lives in the common controls, which are registered before any dialog.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (m_pszAppName.IsEmpty()) {
        m_pszAppName = kDefaultAppName;
    }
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
    return theApp && !theApp->m_pszAppName.IsEmpty() ? theApp->m_pszAppName
                                                     : CString(kDefaultAppName);
}

}  // namespace parvex
