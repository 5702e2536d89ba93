#pragma once

#include "platform/ui/CListCtrl.h"

namespace parvex {

// What the dialog asks of the CListCtrl bound to one of its list controls.
struct ListAccess {
    // The CListCtrl attached to the list control `list`, or null.
    static CListCtrl* Of(HWND list);
    // Fills in what a display request asks for, from the rows.
    static void AnswerDisplayInfo(CListCtrl& list, NMLVDISPINFOW& request);
    // The row a type-ahead search finds, or -1.
    static int Find(const CListCtrl& list, const NMLVFINDITEMW& request);
    // True the first time it is asked since the rows were given: a failure to answer a display
    // request is told then only.
    static bool FirstDisplayFailure(CListCtrl& list);
    // True while the CListCtrl itself changes the selection: it reports that on its own.
    static bool Quiet(const CListCtrl& list);
};

}  // namespace parvex
