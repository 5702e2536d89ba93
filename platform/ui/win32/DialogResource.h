#pragma once

#include <vector>

#include "platform/ui/DialogTemplate.h"

namespace parvex::win32 {

// The dialog's own window styles: a fixed frame with a title and the system menu, centred
// where it opens, in the shell's dialog font.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_SHELLFONT | DS_MODALFRAME | DS_3DLOOK | DS_CENTER |
                               WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The window styles a template's control is made with.
DWORD ControlStyle(const ControlTemplate& control);

// A template as the dialog manager reads it from memory (an extended dialog template, DWORD
// aligned), in "MS Shell Dlg" of `pointSize` points: the system converts the dialog units.
std::vector<WORD> DialogResource(const DialogTemplate& dialog, WORD pointSize);

}  // namespace parvex::win32
