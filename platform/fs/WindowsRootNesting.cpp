// Which root lies inside the other, with paths made canonical by Windows' rules. Names on
// Windows are found whatever their letter case, and a folder may be reached through links,
// junctions and drive letters: its final path, as Windows resolves it, is the one spelling.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "engine/RootNesting.h"
#include "platform/fs/WindowsPaths.h"
#include "platform/fs/Wtf8.h"

namespace parvex {
namespace {

// The final path of the folder `root` names, as WTF-8; nothing when it cannot be opened.
std::optional<std::string> FinalPath(const std::string& root) {
    std::wstring wide, full;
    if (root.empty() || !fs::FromWtf8(root, wide) || fs::LongFullPath(wide, full) != 0) {
        return std::nullopt;
    }
    HANDLE folder = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetFinalPathNameByHandleW(
                folder, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED)) >=
           final.size()) {
        final.resize(length);  // the room it needs, the terminating NUL included
    }
    CloseHandle(folder);
    if (length == 0) {
        return std::nullopt;
    }
    final.resize(length);
    return fs::ToWtf8(final);
}

}  // namespace

std::optional<RootNesting> FindRootNesting(const std::string& primaryRoot,
                                           const std::string& secondaryRoot) {
    const std::optional<std::string> primary = FinalPath(primaryRoot);
    const std::optional<std::string> secondary = FinalPath(secondaryRoot);
    if (!primary || !secondary) {
        return std::nullopt;
    }
    return FindNesting(*primary, *secondary);
}

}  // namespace parvex
