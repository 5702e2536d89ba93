/*
 * Answers exact-name lookups in a copied ignore list, by comparing up to eight names in turn and
 * through a hash set beyond that.
 */
#include "engine/IgnoreSnapshot.h"

#include <algorithm>

namespace parvex {

namespace {
constexpr std::size_t kLinearLimit = 8;
}

IgnoreSnapshot::IgnoreSnapshot(const std::vector<std::string>& ignoreList) : names_(ignoreList) {
    if (names_.size() > kLinearLimit) {
        lookup_.insert(names_.begin(), names_.end());
    }
}

bool IsIgnored(const IgnoreSnapshot& ignore, std::string_view name) {
    // Must be the constructor's test: for shorter lists lookup_ is empty.
    if (ignore.names_.size() > kLinearLimit) {
        return ignore.lookup_.contains(name);
    }
    return std::ranges::find(ignore.names_, name) != ignore.names_.end();
}

}  // namespace parvex
