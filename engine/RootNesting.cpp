/*
 * Decides by text alone whether one root lies below the other, running the same prefix test in
 * both directions. Outside Windows, roots as given are first resolved on disk, so links and dot
 * parts are gone before the text is compared.
 */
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
    // A root of "/" becomes an empty prefix: against "/a/b" the separator is then found at index
    // 0, leaving "a/b".
    const std::string_view prefix = outer.size() == 1 && outer[0] == kSeparator ? "" : outer;
    // The length test keeps the index below in range and turns equal roots away; the separator
    // test keeps "/data" from holding "/database".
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

// Windows: platform/fs/WindowsRootNesting.cpp, which makes paths canonical by Windows' rules.
#ifndef _WIN32
std::optional<RootNesting> FindRootNesting(const std::string& primaryRoot,
                                           const std::string& secondaryRoot) {
    // With error codes passed, a root that cannot be resolved yields no nesting instead of an
    // exception.
    std::error_code primaryError, secondaryError;
    const std::filesystem::path primary = std::filesystem::canonical(primaryRoot, primaryError);
    const std::filesystem::path secondary =
        std::filesystem::canonical(secondaryRoot, secondaryError);
    if (primaryRoot.empty() || secondaryRoot.empty() || primaryError || secondaryError) {
        return std::nullopt;
    }
    return FindNesting(primary.native(), secondary.native());
}

#endif

}  // namespace parvex
