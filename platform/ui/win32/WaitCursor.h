#pragma once

#include "platform/ui/Win.h"

namespace parvex::win32 {

// Whether a CWaitCursor lives: the dialogs then answer WM_SETCURSOR with the wait cursor.
bool WaitCursorShown();
HCURSOR WaitCursor();

}  // namespace parvex::win32
