/*
 * Keeps the dialogs' layouts and the program's strings as data built in code. Each template
 * function builds its DialogTemplate on the first call and returns a reference to that same object
 * from then on, so callers borrow it. A control's numbers are x, y, width and height in dialog
 * units, followed by its styles. The About box takes its icon's name from AppIconResource, which
 * each platform's icon source defines.
 */
#include "res/Resources.h"

#include "res/resource.h"

namespace parvex {

// The icon and both text lines share the id -1, so a lookup by id cannot tell them apart; OK alone
// has an id of its own.
const DialogTemplate& AboutTemplate() {
    static const DialogTemplate about{
        "About Parvex",
        190,
        73,
        {
            {-1, ControlKind::Icon, AppIconResource(), 11, 17, 21, 20, 0},
            {-1, ControlKind::Static, "Parvex Version 1.1", 47, 15, 119, 8, SS_CENTER},
            {-1, ControlKind::Static, "\u00A9 2026 Parvex developers", 47, 26, 119, 8, SS_CENTER},
            {IDOK, ControlKind::PushButton, "OK", 133, 50, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        }};
    return about;
}

// Positions are fixed numbers that must agree with the dialog's size: the list runs from 7 to 7 +
// 726 = 733, leaving 7 of the 740 units as the right margin. On Windows the Tab key follows the
// order of these rows, not their places on screen. Copy and Explore start disabled, so the dialog
// has to enable them.
const DialogTemplate& ParvexTemplate() {
    static const DialogTemplate parvex{
        "Parvex",
        740,
        440,
        {
            {IDC_RESULTS, ControlKind::ListView, "", 7, 27, 726, 388, WS_TABSTOP, "Results"},
            {IDC_PRIMARY, ControlKind::Edit, "", 63, 7, 166, 14, WS_BORDER | WS_TABSTOP, "Primary"},
            {IDC_SECONDARY, ControlKind::Edit, "", 354, 7, 166, 14, WS_BORDER | WS_TABSTOP,
             "Secondary"},
            {IDC_PICK_PRIMARY, ControlKind::PushButton, "Pick...", 235, 7, 50, 14, WS_TABSTOP, "",
             "Choose the Primary folder"},
            {IDC_PICK_SECONDARY, ControlKind::PushButton, "Pick...", 527, 7, 50, 14, WS_TABSTOP, "",
             "Choose the Secondary folder"},
            {-1, ControlKind::Static, "Secondary", 301, 9, 49, 8, SS_RIGHT},
            {-1, ControlKind::Static, "Primary", 10, 8, 49, 8, SS_RIGHT},
            {IDC_START, ControlKind::PushButton, "START", 683, 7, 50, 14, WS_TABSTOP},
            {IDC_IGNORE, ControlKind::PushButton, "Ignore...", 607, 7, 50, 14, WS_TABSTOP},
            {IDC_COPY, ControlKind::PushButton, "Copy", 683, 419, 50, 14, WS_TABSTOP | WS_DISABLED},
            {IDC_EXPLORE, ControlKind::PushButton, "Explore", 621, 419, 50, 14,
             WS_TABSTOP | WS_DISABLED},
        }};
    return parvex;
}

// Cancel and OK carry their own ids instead of IDCANCEL and IDOK. The dialog manager reports
// Escape as IDCANCEL, so that key does not arrive as a press of this Cancel button.
const DialogTemplate& IgnoreTemplate() {
    static const DialogTemplate ignore{
        "Items to ignore",
        285,
        151,
        {
            {IDC_NAMES, ControlKind::ListView, "", 7, 7, 271, 103,
             LVS_SINGLESEL | LVS_NOCOLUMNHEADER | WS_TABSTOP, "Ignored names"},
            {IDC_DELETE, ControlKind::PushButton, "Delete", 65, 130, 50, 14,
             WS_DISABLED | WS_TABSTOP},
            {IDC_ADD, ControlKind::PushButton, "Add", 7, 130, 50, 14, WS_TABSTOP},
            {IDC_NAME, ControlKind::Edit, "", 7, 113, 271, 14, WS_BORDER | WS_TABSTOP, "Name"},
            {IDC_CANCEL_BUTTON, ControlKind::PushButton, "Cancel", 171, 130, 50, 14, WS_TABSTOP},
            {IDC_OK_BUTTON, ControlKind::PushButton, "OK", 228, 130, 50, 14, WS_TABSTOP},
        }};
    return ignore;
}

CString LoadStringResource(UINT id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return "&About Parvex...";
        case IDS_COMPARE_CONTENTS:
            return "Compare &contents of same-size files";
        default:
            return {};
    }
}

}  // namespace parvex
