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

// A name from the engine as the kernel takes it: NUL-terminated, one path component. One
// search for each character that may not occur: find_first_of searches the set once for every
// character of the name, a third of the walk's own instructions where every file is examined.
inline bool ToName(std::string_view name, char (&buffer)[NAME_MAX + 1]) {
    if (name.empty() || name.size() > NAME_MAX || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return true;
}

}  // namespace parvex::fs
