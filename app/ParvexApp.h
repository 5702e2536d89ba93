#pragma once

#include "platform/ui/CWinApp.h"

namespace parvex {

class CParvexApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

}  // namespace parvex
