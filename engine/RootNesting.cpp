#include "engine/RootNesting.h"

#include <filesystem>
#include <system_error>

#include "engine/PathSeparator.h"

namespace parvex {
namespace {

// The part of `inner` below `outer`, when it lies there.
std::optional<std::string> Below(std::string_view outer, std::string_view inner) {
    while (outer.size() > 1 && outer.back() == kSeparator) {
        outer.remove_suffix(1);
    }
    const std::string_view prefix = outer.size() == 1 && outer[0] == kSeparator ? "" : outer;
    if (inner.size() <= prefix.size() + 1 || !inner.starts_with(prefix) ||
        inner[prefix.size()] != kSeparator) {
        return std::nullopt;
    }
    std::string_view rest = inner.substr(prefix.size() + 1);
    while (!rest.empty() && rest.back() == kSeparator) {
        rest.remove_suffix(1);
    }
    return rest.empty() ? std::nullopt : std::optional<std::string>(rest);
}

// A root as std::filesystem takes it, and back. On Windows a path's native form is UTF-16; ours
// is UTF-8, which a plain std::string would be read as in the local code page.
#ifdef _WIN32
std::filesystem::path AsPath(const std::string& root) {
    return std::filesystem::path(std::u8string(root.begin(), root.end()));
}
std::string AsName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
#else
const std::string& AsPath(const std::string& root) {
    return root;
}
const std::string& AsName(const std::filesystem::path& path) {
    return path.native();
}
#endif

}  // namespace

std::optional<RootNesting> FindNesting(std::string_view primary, std::string_view secondary) {
    if (std::optional<std::string> inner = Below(primary, secondary)) {
        return RootNesting{true, std::move(*inner)};
    }
    if (std::optional<std::string> inner = Below(secondary, primary)) {
        return RootNesting{false, std::move(*inner)};
    }
    return std::nullopt;
}

std::optional<RootNesting> FindRootNesting(const std::string& primaryRoot,
                                           const std::string& secondaryRoot) {
    std::error_code primaryError, secondaryError;
    const std::filesystem::path primary =
        std::filesystem::canonical(AsPath(primaryRoot), primaryError);
    const std::filesystem::path secondary =
        std::filesystem::canonical(AsPath(secondaryRoot), secondaryError);
    if (primaryRoot.empty() || secondaryRoot.empty() || primaryError || secondaryError) {
        return std::nullopt;
    }
    return FindNesting(AsName(primary), AsName(secondary));
}

}  // namespace parvex
