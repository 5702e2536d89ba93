#include "res/Resources.h"

namespace parvex {

namespace {
constexpr WORD kAppIcon = 128;  // the icon in res/windows' resource script
}  // namespace

CString AppIconResource() {
    return "#128";
}

HICON LoadAppIcon() {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIcon),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

}  // namespace parvex
