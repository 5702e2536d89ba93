#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Scan.h"

namespace parvex {

// The tree that holds an entry of the difference list.
enum class Side : std::uint8_t { Primary, Secondary };

enum class DifferenceKind : std::uint8_t {
    SizeDiffers,    // a file on both sides (reported on the Primary side)
    MissingFile,    // a file on `side` only
    MissingFolder,  // a folder on `side` only, with `files` files inside
    // The same path a file on one side and a folder on the other (reported on the Primary
    // side, named for what the Primary side has); the folder's content is reported as usual.
    FileFacingFolder,
    FolderFacingFile,
    // A file on both sides, of one size, whose bytes differ (reported on the Primary side);
    // only when contents are compared (ScanOptions::compareContents).
    ContentDiffers,
};

// The kinds that carry the sizes the comparison saw, so that a copy replaces only what was
// compared.
inline bool CarriesSizes(DifferenceKind kind) {
    return kind == DifferenceKind::SizeDiffers || kind == DifferenceKind::ContentDiffers;
}

// One entry of the difference list. `path` is the entry's path below its root, names joined
// by '/', with no leading separator.
struct Difference {
    Side side = Side::Primary;
    DifferenceKind kind = DifferenceKind::MissingFile;
    FileCount files = 0;  // MissingFolder only
    std::string path;
    // SizeDiffers and ContentDiffers only (CarriesSizes): the sizes the comparison saw.
    std::uint64_t primarySize = 0;
    std::uint64_t secondarySize = 0;
    friend bool operator==(const Difference&, const Difference&) = default;
};

// What one comparison run gives.
struct ComparisonResult {
    std::vector<Difference> differences;  // in reporting order
    FileCount primaryFileCount = 0;
    FileCount secondaryFileCount = 0;
};

// Receives the folders that could not be listed, Primary ones first, each side in scan order.
using FailureSink = std::function<void(const ListingFailure&)>;
// Receives the difference list one entry at a time, in reporting order. The entry is only
// lent: a caller that prints the list as it comes never holds all of it.
using DifferenceSink = std::function<void(const Difference&)>;

// One comparison run: scans both roots (used exactly as given) with a snapshot of the ignore
// list and matches entries by relative path. The two scans run at the same time; what the
// result holds and what reaches `onFailure` does not depend on that. Running out of memory
// throws std::bad_alloc (from either scan) once both scans have stopped and every folder
// they opened is closed.
ComparisonResult CompareFolders(const std::string& primaryRoot, const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                const FailureSink& onFailure, FileSystem& fileSystem,
                                const ScanOptions& options = {});

// The same run, filled into `result` as it goes. When it throws, `result` still tells how far
// it got: the files each scan had found, the differences found so far, and the failures met
// so far have reached `onFailure`.
void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, FileSystem& fileSystem,
                    const ScanOptions& options = {});

// The same run with the differences handed to `onDifference` as they are found, after every
// failure has reached `onFailure`; `result.differences` stays empty.
void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, const DifferenceSink& onDifference,
                    FileSystem& fileSystem, const ScanOptions& options = {});

// Compares two scanned trees: the Primary walk and the final Secondary-only report, appended
// to `differences`. Sets the matched flags of `secondary`. A cancelled `progress` throws
// ComparisonCancelled.
void CompareTrees(std::vector<Difference>& differences, const FolderTree& primary,
                  FolderTree& secondary, const RunProgress* progress = nullptr);
void CompareTrees(const DifferenceSink& onDifference, const FolderTree& primary,
                  FolderTree& secondary, const RunProgress* progress = nullptr);

}  // namespace parvex
