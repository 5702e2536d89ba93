#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace parvex {

// The one name ignored when nobody has said otherwise.
inline constexpr const char* kDefaultIgnoredName = "Thumbs.db";

// A run's private copy of the ignore list: exact names (bytes, case-sensitive) that the scan
// skips at every level, files and folders alike.
class IgnoreSnapshot {
public:
    explicit IgnoreSnapshot(const std::vector<std::string>& ignoreList);
    IgnoreSnapshot(const IgnoreSnapshot&) = delete;  // the lookup points into names_
    IgnoreSnapshot& operator=(const IgnoreSnapshot&) = delete;

private:
    friend bool IsIgnored(const IgnoreSnapshot& ignore, std::string_view name);

    std::vector<std::string> names_;  // in list order
    // Only for long lists: a handful of names is faster to compare one by one.
    std::unordered_set<std::string_view> lookup_;
};

// True when `name` equals one of the snapshot's names exactly. Only whole entry names are
// compared, never paths.
bool IsIgnored(const IgnoreSnapshot& ignore, std::string_view name);

}  // namespace parvex
