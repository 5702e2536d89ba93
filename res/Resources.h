#pragma once

#include <QIcon>

#include "platform/ui/DialogTemplate.h"

namespace parvex {

const DialogTemplate& AboutTemplate();
const DialogTemplate& ParvexTemplate();
const DialogTemplate& IgnoreTemplate();

// The string table; an unknown id gives an empty string.
CString LoadStringResource(UINT id);

// Two folders side by side.
QIcon LoadAppIcon();

}  // namespace parvex
