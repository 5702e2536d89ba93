/*
 * Makes a path absolute against the current directory and gives it the prefix that lifts the
 * MAX_PATH limit.
 */
#include "platform/fs/WindowsPaths.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "engine/ErrorText.h"

namespace parvex::fs {

int LongFullPath(const std::wstring& path, std::wstring& out) {
    if (path.starts_with(LR"(\\?\)")) {
        out = path;
        return 0;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return WindowsError(GetLastError());
        }
        // Success counts no terminating NUL, failure does, so equality never means a fit; the
        // resize trims or grows accordingly.
        const bool fits = length < full.size();  // else `length` is the room it needs
        full.resize(length);
        if (fits) {
            break;
        }
    }
    // Tested before the UNC case, which would match too.
    if (full.starts_with(LR"(\\.\)")) {
        out = full;  // a device path: taken as it is
    } else if (full.starts_with(LR"(\\)")) {
        // \\server\share becomes \\?\UNC\server\share.
        out = LR"(\\?\UNC\)" + full.substr(2);
    } else {
        out = LR"(\\?\)" + full;
    }
    return 0;
}

}  // namespace parvex::fs
