/*
 * Filters a button's events to number its mouse and key presses and keep the latest one's
 * timestamp, passing every event on to the button.
 */
#include "app/SecondClick.h"

#include <QInputEvent>

namespace parvex {

SecondClick::SecondClick(QWidget* button) : QObject(button) {
    button->installEventFilter(this);
}

bool SecondClick::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends this type in place of a second MouseButtonPress.
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            last_ = {++presses_, static_cast<unsigned long>(
                                     static_cast<const QInputEvent*>(event)->timestamp())};
            break;
        default:
            break;
    }
    return false;
}

}  // namespace parvex
