#include "app/AboutDlg.h"

#include "res/Resources.h"

namespace parvex {

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutTemplate(), parent) {}

}  // namespace parvex
