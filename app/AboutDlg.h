#pragma once

#include "platform/ui/CDialog.h"

namespace parvex {

// "About Parvex": the version and the maker's notice.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParentWnd = nullptr);
};

}  // namespace parvex
