/*
 * Makes the decisions behind a result row from the Difference itself: its message, the copy it
 * allows and the folders to open for it. The side that holds the entry sets the direction: a copy
 * runs from that side to the other, while exploring starts at the other side. JoinRoot builds the
 * paths that ExploreFolders then cuts back to a folder.
 */
#include "results/ResultRow.h"

#include "engine/PathSeparator.h"
#include "results/FailureReport.h"

namespace parvex {

std::string DifferenceMessage(const Difference& difference) {
    switch (difference.kind) {
        case DifferenceKind::MissingFolder:
            return "!! Folder missing (contains " + std::to_string(difference.files) + " items)";
        case DifferenceKind::MissingFile:
            return "!! File missing";
        case DifferenceKind::FileFacingFolder:
            return "!! Exists, a folder on the other side";
        case DifferenceKind::FolderFacingFile:
            return "!! Exists, a file on the other side";
        case DifferenceKind::ContentDiffers:
            return "!! Exists, different content";
        case DifferenceKind::SizeDiffers:
            // SizeDiffers shares the return after the switch, which also gives a value outside the
            // enumeration a message.
            break;
    }
    return "!! Exists, different size";
}

std::string JoinRoot(const std::string& root, const std::string& path) {
    return root + kSeparator + path;
}

std::optional<CopyRequest> PlanCopy(const Difference& difference, const std::string& primaryRoot,
                                    const std::string& secondaryRoot) {
    if (primaryRoot.empty() || secondaryRoot.empty() ||
        difference.kind == DifferenceKind::FileFacingFolder ||
        difference.kind == DifferenceKind::FolderFacingFile) {
        return std::nullopt;
    }
    // The entry is taken from the side that holds it, so the same flag picks both the source root
    // and the target root.
    const bool fromSecondary = difference.side == Side::Secondary;
    CopyRequest request{fromSecondary ? secondaryRoot : primaryRoot,
                        fromSecondary ? primaryRoot : secondaryRoot, difference.path};
    request.folder = difference.kind == DifferenceKind::MissingFolder;
    // The size to be replaced is the Secondary one, which fits only a copy from Primary to
    // Secondary. A kind that carries sizes therefore has to come with side Primary.
    if (CarriesSizes(difference.kind)) {
        request.mode = CopyMode::Replace;
        request.replacedSize = difference.secondarySize;
    }
    return request;
}

std::array<std::string, 2> ExploreFolders(const Difference& difference,
                                          const std::string& primaryRoot,
                                          const std::string& secondaryRoot) {
    const auto containing = [&](const std::string& root) {
        const std::string joined = JoinRoot(root, difference.path);
        // JoinRoot puts in a separator, so rfind finds one even for an entry directly in the root.
        // With '/', root "/a" and path "x/y.txt" give "/a/x", and path "y.txt" gives "/a".
        return joined.substr(0, joined.rfind(kSeparator));  // the platform's separator
    };
    return difference.side == Side::Secondary
               ? std::array{containing(primaryRoot), containing(secondaryRoot)}
               : std::array{containing(secondaryRoot), containing(primaryRoot)};
}

std::string DescribeExploreFailure(const std::vector<std::string>& folders) {
    // One folder gets a sentence of its own; several are listed one to a line below a shared
    // heading.
    if (folders.size() == 1) {
        return "Explore failed\n" + QuotedPath(folders.front()) +
               " could not be opened in the file manager.";
    }
    std::string text = "Explore failed\nThese folders could not be opened in the file manager:";
    for (const std::string& folder : folders) {
        text += "\n    " + QuotedPath(folder);
    }
    return text;
}

}  // namespace parvex
