#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvex {

// One root lying inside the other: a backup kept within the folder it backs up, or the
// reverse. Compared as if apart, the inner root would show as content of the outer one, and
// Copy would copy it into itself.
struct RootNesting {
    bool secondaryInsidePrimary = true;  // else the Primary root lies inside the Secondary one
    std::string innerPath;               // the inner root's path below the outer one
    friend bool operator==(const RootNesting&, const RootNesting&) = default;
};

// Whether one of two absolute paths without "." or ".." parts, links resolved (as
// std::filesystem::canonical gives them), lies inside the other. Equal roots do not nest.
std::optional<RootNesting> FindNesting(std::string_view primary, std::string_view secondary);

// The same for roots as a person gives them: each made canonical first; a root that does not
// exist nests in nothing.
std::optional<RootNesting> FindRootNesting(const std::string& primaryRoot,
                                           const std::string& secondaryRoot);

}  // namespace parvex
