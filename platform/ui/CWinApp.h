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

    // Takes the display name from the executable and calls InitInstance.
    int Run(const char* argv0);
    virtual BOOL InitInstance() { return TRUE; }

    CString m_pszAppName;  // the executable's file name without its extension
    QWidget* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
QWidget* AfxGetMainWnd();
CString AfxGetAppName();

}  // namespace parvex
