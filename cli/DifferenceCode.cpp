/*
 * Builds the code in two steps, the side letter first and then the kind, so a folder of 12 files
 * found only on the Secondary side gives "LD12".
 */
#include "cli/DifferenceCode.h"

namespace parvex::cli {

std::string DifferenceCode(const Difference& difference) {
    std::string code(1, difference.side == Side::Primary ? 'R' : 'L');
    switch (difference.kind) {
        case DifferenceKind::SizeDiffers:
            return code + 'S';
        case DifferenceKind::ContentDiffers:
            return code + 'C';
        case DifferenceKind::MissingFile:
            return code + 'F';
        case DifferenceKind::MissingFolder:
            return code + 'D' + std::to_string(difference.files);
        case DifferenceKind::FileFacingFolder:
        case DifferenceKind::FolderFacingFile:
            return code + 'K';
    }
    // Reached only when `kind` holds none of the enumerators above; the side letter then stands
    // alone.
    return code;
}

}  // namespace parvex::cli
