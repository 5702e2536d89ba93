#pragma once

#include "platform/ui/CDialog.h"

namespace parvex {

// "About Parvex": the version and the maker's notice.
class CAboutDlg : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace parvex
