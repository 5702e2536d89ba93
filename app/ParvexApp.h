#pragma once

#include <QStringList>

#include "platform/ui/CWinApp.h"

namespace parvex {

class CParvexApp : public CWinApp {
public:
    BOOL InitInstance() override;

    QStringList m_roots;     // from the command line, display form
    QString m_settingsPath;  // the file of what is remembered between runs; empty: nothing is
};

}  // namespace parvex
