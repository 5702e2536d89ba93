#include "platform/ui/CWinApp.h"

namespace parvex {
namespace {

// The name message boxes carry when the application object names none.
constexpr const char* kDefaultAppName = "Parvex";

}  // namespace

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

CString AfxGetAppName() {
    const CWinApp* app = AfxGetApp();
    return app && !app->m_pszAppName.IsEmpty() ? app->m_pszAppName : CString(kDefaultAppName);
}

}  // namespace parvex
