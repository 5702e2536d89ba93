#pragma once

#include <functional>

#include "platform/ui/Win.h"

namespace parvex {

class CDialog;

// One row of a dialog's message map: which event of which control runs which handler.
struct MessageMapEntry {
    UINT code;  // BN_CLICKED, LVN_ITEMCHANGED or LVN_ITEMACTIVATE
    int id;     // the control
    std::function<void(CDialog&, NMHDR*, LRESULT*)> handler;
};

// ON_BN_CLICKED: a button's click runs a member handler without arguments.
template <class Dialog>
MessageMapEntry OnClicked(int id, void (Dialog::*handler)()) {
    return {BN_CLICKED, id, [handler](CDialog& dialog, NMHDR*, LRESULT*) {
                (static_cast<Dialog&>(dialog).*handler)();
            }};
}

// ON_NOTIFY: a control's notification runs a member handler with the notification and the
// result slot.
template <class Dialog>
MessageMapEntry OnNotify(UINT code, int id, void (Dialog::*handler)(NMHDR*, LRESULT*)) {
    return {code, id, [handler](CDialog& dialog, NMHDR* header, LRESULT* result) {
                (static_cast<Dialog&>(dialog).*handler)(header, result);
            }};
}

}  // namespace parvex
