/*
 * Shows the wait cursor while the object lives; Qt stacks overrides, so nesting works.
 */
#include "platform/ui/CWaitCursor.h"

#include <QApplication>

namespace parvex {

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

}  // namespace parvex
