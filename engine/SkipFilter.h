#pragma once

#include <string>
#include <string_view>

#include "engine/FileSystem.h"
#include "engine/IgnoreSnapshot.h"

namespace parvex {

// What a comparison leaves out of a listing: names beginning with a full stop ("." and ".."
// among them), ignored names, and the one folder it leaves out, by its name in its parent.
class SkipFilter final : public NameFilter {
public:
    explicit SkipFilter(const IgnoreSnapshot& ignore) : ignore_(ignore) {}
    bool Skips(const FolderId& folder, std::string_view name) const override {
        return (!name.empty() && name.front() == '.') || IsIgnored(ignore_, name) ||
               (!leaveOutName_.empty() && name == leaveOutName_ && folder == leaveOutIn_);
    }
    // Set before the first listing; the filter is shared with listings ahead of the walk.
    void LeaveOut(const FolderId& parent, std::string name) {
        leaveOutIn_ = parent;
        leaveOutName_ = std::move(name);
    }

private:
    const IgnoreSnapshot& ignore_;
    FolderId leaveOutIn_;
    std::string leaveOutName_;
};

}  // namespace parvex
