#pragma once

// Drives a dialog of the kit as a person does, on either side of the kit: the tests written
// with it run on the Qt side (offscreen) and on the Win32 side (under wine with a display).

#include <functional>

#include "platform/ui/CDialog.h"

namespace parvex::test {

// Runs the message loop until `done` holds or `ms` pass; whether it held.
bool WaitFor(const std::function<bool()>& done, int ms = 60000);

// Shows a dialog made with Create(), as DoModal would, without a loop of its own.
void Show(CDialog& dialog);

// A press and a release of the mouse on the control `id`.
void Click(CDialog& dialog, int id);

// Enter pressed with the focus on the control `id`.
void PressEnter(CDialog& dialog, int id);

// Runs `act` on the next dialog that opens modally over the one running, from inside that
// dialog's own loop; gives up when none opens within 30 s.
void OnNextDialog(std::function<void(CDialog&)> act);

// Whether the whole window, frame included, lies within the work area of its screen.
bool InsideWorkArea(CDialog& dialog);

// A place for a profile of the test's own (an INI file, a registry key), and its removal.
CString ScratchProfile();
void RemoveScratchProfile(const CString& place);

}  // namespace parvex::test
