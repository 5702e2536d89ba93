#pragma once

#include <QIcon>

#include "platform/ui/DialogTemplate.h"

namespace parvex {

const DialogTemplate& AboutTemplate();   // 100
const DialogTemplate& ParvexTemplate();  // 102
const DialogTemplate& IgnoreTemplate();  // 129

// The string table; an unknown id gives an empty string.
CString LoadStringResource(UINT id);

// Icon 128: two folders side by side.
QIcon LoadAppIcon();

}  // namespace parvex
