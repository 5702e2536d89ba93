#include "results/ResultRow.h"

namespace parvex {

std::string DifferenceMessage(const Difference& difference) {
    switch (difference.kind) {
        case DifferenceKind::MissingFolder:
            return "!! Folder missing (contains " + std::to_string(difference.files) + " items)";
        case DifferenceKind::MissingFile:
            return "!! File missing";
        case DifferenceKind::SizeDiffers:
            break;
    }
    return kSizeDiffersMessage;
}

ResultRow MakeResultRow(const Difference& difference) {
    return {difference.side == Side::Primary ? kPrimarySide : kSecondarySide, difference.path,
            DifferenceMessage(difference)};
}

std::string JoinRoot(const std::string& root, const std::string& path) {
    return root + '/' + path;
}

CopyPlan PlanCopy(RowSide side, const std::string& message, const std::string& primaryRoot,
                  const std::string& secondaryRoot, const std::string& path) {
    const std::string& sourceRoot = side == kSecondarySide ? secondaryRoot : primaryRoot;
    const std::string& destinationRoot = side == kSecondarySide ? primaryRoot : secondaryRoot;
    return {JoinRoot(sourceRoot, path), JoinRoot(destinationRoot, path), !sourceRoot.empty(),
            !destinationRoot.empty(),
            message == kSizeDiffersMessage ? CopyMode::Replace : CopyMode::CreateOnly};
}

std::array<std::string, 2> ExploreFolders(RowSide side, const std::string& primaryRoot,
                                          const std::string& secondaryRoot,
                                          const std::string& path) {
    const auto containing = [&](const std::string& root) {
        const std::string joined = JoinRoot(root, path);
        return joined.substr(0, joined.rfind('/'));
    };
    return side == kSecondarySide ? std::array{containing(primaryRoot), containing(secondaryRoot)}
                                  : std::array{containing(secondaryRoot), containing(primaryRoot)};
}

}  // namespace parvex
