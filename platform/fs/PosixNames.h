#pragma once

// What the POSIX file system's listing and copying share: an open folder's descriptor, and
// names as the kernel takes them.

#include <limits.h>

#include <cstring>
#include <string_view>

#include "engine/FileSystem.h"

namespace parvex::fs {

inline int Fd(const OpenFolder& folder) {
    return static_cast<int>(folder.handle);
}

// A name from the engine as the kernel takes it: NUL-terminated, one path component.
inline bool ToName(std::string_view name, char (&buffer)[NAME_MAX + 1]) {
    if (name.empty() || name.size() > NAME_MAX ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return false;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return true;
}

}  // namespace parvex::fs
