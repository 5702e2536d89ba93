#pragma once

#include <optional>

#include "platform/ui/Win.h"

#ifdef _WIN32
#include <shlobj.h>  // the BIF_ and BFFM_ values
#endif

namespace parvex {

// The system's folder browser, as a program asks for it: a title, flags, and a callback that
// hears of the browser's events and may set the folder it shows.

#ifndef _WIN32
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
#endif

// Called with BFFM_INITIALIZED once the browser is up (path empty), and with BFFM_SELCHANGED
// and the folder's path whenever the selection moves. `browser` is the browser's window;
// `data` is what the caller passed.
using BrowseCallbackProc = int (*)(HWND browser, UINT message, const CString& path, LPARAM data);

struct BrowseInfo {
    HWND owner = nullptr;
    CString title;
    UINT flags = 0;
    BrowseCallbackProc callback = nullptr;
    LPARAM data = 0;
};

// Runs the browser modally; the chosen folder's path, or nothing when cancelled. Paths are
// in display form and keep a name's exact native string both ways.
std::optional<CString> BrowseForFolder(const BrowseInfo& info);

// From inside the callback: makes the browser show `path`.
void BrowseSetSelection(HWND browser, const CString& path);

}  // namespace parvex
