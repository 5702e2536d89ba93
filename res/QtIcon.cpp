#include <QIcon>

#include "res/Resources.h"

// The resources live in a static library, so they are registered by hand, once; the macro
// cannot stand in a namespace.
static const char* IconPath() {
    static const char* const path = [] {
        Q_INIT_RESOURCE(parvex);
        return ":/res/parvex-32.png";
    }();
    return path;
}

namespace parvex {

CString AppIconResource() {
    return IconPath();
}

HICON LoadAppIcon() {
    static const QIcon icon(IconPath());
    return &icon;
}

}  // namespace parvex
