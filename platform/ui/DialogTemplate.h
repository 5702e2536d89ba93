#pragma once

#include <vector>

#include "platform/ui/Win.h"

namespace parvex {

enum class ControlKind { ListView, Edit, PushButton, Static, Icon };

// One control of a dialog template: position and size in dialog units.
struct ControlTemplate {
    int id;  // -1 for controls nothing refers to
    ControlKind kind;
    CString caption;  // for an Icon, the resource that holds the picture
    int x, y, cx, cy;
    DWORD styles;
    CString accessibleName = {};  // for controls whose caption does not name them
    CString accessibleDescription = {};
};

struct DialogTemplate {
    CString caption;
    int cx, cy;                             // dialog units
    std::vector<ControlTemplate> controls;  // in tab order
};

// Dialog units to pixels for a font: x · average character width / 4, y · height / 8. On a
// screen too small for the dialog each axis also shrinks by a factor of its own, num / den.
struct DialogUnits {
    int baseX;
    int baseY;
    long long xNum = 1, xDen = 1;
    long long yNum = 1, yDen = 1;
    int X(int units) const;
    int Y(int units) const;
    bool Scaled() const { return xNum != xDen || yNum != yDen; }
};

}  // namespace parvex
