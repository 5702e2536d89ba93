/*
 * Builds the dialog from the template AboutTemplate() returns, adding no behaviour.
 */
#include "app/AboutDlg.h"

#include "res/Resources.h"

namespace parvex {

CAboutDlg::CAboutDlg(CWnd* pParentWnd) : CDialog(AboutTemplate(), pParentWnd) {}

}  // namespace parvex
