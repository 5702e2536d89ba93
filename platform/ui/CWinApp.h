#pragma once

#include <QWidget>

#include "platform/ui/Win.h"

namespace parvex {

// The application object: one static instance, constructed before Qt exists; Run() is called
// once the QApplication is up.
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
    QWidget* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
QWidget* AfxGetMainWnd();
CString AfxGetAppName();

}  // namespace parvex
