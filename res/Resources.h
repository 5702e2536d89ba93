#pragma once

#include "platform/ui/DialogTemplate.h"

namespace parvex {

const DialogTemplate& AboutTemplate();
const DialogTemplate& ParvexTemplate();
const DialogTemplate& IgnoreTemplate();

// The string table; an unknown id gives an empty string.
CString LoadStringResource(UINT id);

// The application's icon, two folders side by side, as the windows show it.
HICON LoadAppIcon();
// What names that icon in a template's Icon control.
CString AppIconResource();

}  // namespace parvex
