#pragma once

// The handful of types and constants the dialogs are written in. On Windows they are the
// system's own; elsewhere they carry the values the dialogs' code and tests rely on, and
// nothing else is provided.

#include <cstdint>

#include "platform/ui/CString.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h must come first.
#include <commctrl.h>
#undef CopyFile  // FileSystem::CopyFile, not the name Windows gives CopyFileA

#else

class QWidget;
class QIcon;

namespace parvex {

using BOOL = int;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LPARAM = std::intptr_t;
using WPARAM = std::uintptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using HWND = QWidget*;
using HICON = const QIcon*;

// Dialog results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Control styles of the dialog templates: each one changes what the control does.
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_BORDER = 0x00800000;  // an edit box's frame
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Extended list styles.
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x80;  // a double click activates a row
constexpr DWORD LVS_EX_UNDERLINEHOT = 0x800;

// List operations.
constexpr int LVCFMT_LEFT = 0;
constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr int LVNI_SELECTED = 0x2;

// Notifications.
constexpr UINT BN_CLICKED = 0;
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);

// Messages and keys seen by PreTranslateMessage.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr WPARAM VK_RETURN = 0x0D;

// System menu.
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;  // the item is shown with a check mark
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT SC_CLOSE = 0xF060;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT {
    LONG x = 0, y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// What the list reports with an item-changed or item-activate notification.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;  // the row the notification is about
};

// A key message as the dialog's pre-translation sees it.
struct MSG {
    HWND hwnd;      // the control the key is meant for
    UINT message;   // WM_KEYDOWN
    WPARAM wParam;  // VK_RETURN for Enter, else the toolkit's key code
};

}  // namespace parvex

#endif

namespace parvex {

#ifdef _WIN32
using ::BOOL;
using ::DWORD;
using ::HICON;
using ::HWND;
using ::INT_PTR;
using ::LPARAM;
using ::LRESULT;
using ::MSG;
using ::NMHDR;
using ::NMLISTVIEW;
using ::POINT;
using ::RECT;
using ::UINT;
using ::UINT_PTR;
using ::WPARAM;
#endif

struct CRect : RECT {
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

}  // namespace parvex
