#pragma once

// What the Windows file system's listing and copying share: an open folder's path, and names
// as Windows takes them.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef CopyFile  // FileSystem::CopyFile, not the name Windows gives CopyFileA

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ErrorText.h"
#include "engine/FileSystem.h"
#include "platform/fs/Wtf8.h"

namespace parvex::fs {

// An open folder: the full path Windows calls take, with the \\?\ prefix.
struct WindowsFolder {
    std::wstring path;
};

inline const std::wstring& PathOf(const OpenFolder& folder) {
    return reinterpret_cast<const WindowsFolder*>(folder.handle)->path;
}

inline std::wstring Join(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    if (!path.ends_with(L'\\')) {
        path += L'\\';
    }
    path += name;
    return path;
}

// A name from the engine as Windows takes it: one path component.
inline bool ToName(std::string_view name, std::wstring& out) {
    return !name.empty() && name.find('\\') == name.npos && name.find('/') == name.npos &&
           name.find('\0') == name.npos && FromWtf8(name, out);
}

inline int LastError() {
    return WindowsError(GetLastError());
}

inline std::uint64_t SizeOf(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Others may read, write, rename and delete what we have open: a scan or a copy never stands
// in anybody's way.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace parvex::fs
