#pragma once

#include "platform/ui/CWinApp.h"

namespace parvex {

class CParvexApp : public CWinApp {
public:
    BOOL InitInstance() override;

    CStringList m_roots;      // from the command line, display form
    CString m_settingsPlace;  // where what is remembered between runs is kept; empty: nowhere
};

}  // namespace parvex
