#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/Win.h"

namespace parvex {

// The application object: one static instance, constructed before the toolkit exists; Run()
// is called once the toolkit is up (the QApplication, or the common controls on Windows).
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Takes the application's display name and calls InitInstance.
    int Run();
    virtual BOOL InitInstance() { return TRUE; }

    CString m_pszAppName;  // the name message boxes are titled with
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CString AfxGetAppName();

}  // namespace parvex
