/*
 * Keeps a pointer to the application object constructed last, until that one is destroyed, for the
 * free functions to read.
 */
#include "platform/ui/CWinApp.h"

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

CWinApp* AfxGetApp() {
    return theApp;
}

CWnd* AfxGetMainWnd() {
    return theApp ? theApp->m_pMainWnd : nullptr;
}

}  // namespace parvex
