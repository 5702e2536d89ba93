#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/FileSystem.h"
#include "engine/ListingFailure.h"

namespace parvex {

// Files counted by a walk or inside a reported folder; one width from the walk to the result.
using FileCount = std::uint64_t;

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
    // only when contents are compared (CompareOptions::compareContents).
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

// Receives the folders that could not be listed, Primary ones first, each side in the order a
// depth-first walk of that side alone meets them; all of them once the walk has ended.
using FailureSink = std::function<void(const ListingFailure&)>;
// Receives the difference list one entry at a time, in reporting order. The entry is only
// lent: a caller that prints the list as it comes never holds all of it.
using DifferenceSink = std::function<void(const Difference&)>;

// One comparison run: walks both roots (used exactly as given) at once, folder pair by folder
// pair, with a snapshot of the ignore list, and matches entries by relative path. Every entry
// below a root counts except names beginning with a full stop and ignored names. An entry
// that cannot be examined is left out and reported; so is a folder that cannot be listed,
// which counts as empty. Running out of memory throws std::bad_alloc once every folder the
// walk opened is closed.
//
// Which folders are entered, so that every walk ends, also where links form a dense graph
// (/proc, /sys), while a link to a folder elsewhere in an ordinary tree is followed as often
// as it is met:
// - a folder that is one of the folders it lies in (same device and inode) is a cycle and is
//   not entered;
// - a folder itself is otherwise always entered, and so is a folder reached through a
//   symbolic link from folders that were all reached as themselves;
// - below a folder reached through a link, a link to a folder is followed only the first time
//   the walk meets that folder there; every later time it is reported, not entered.
ComparisonResult CompareFolders(const std::string& primaryRoot, const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                const FailureSink& onFailure, FileSystem& fileSystem,
                                const CompareOptions& options = {});

// The same run, filled into `result` as it goes. When it throws, `result` still tells how far
// it got: the files each scan had found, the differences found so far, and the failures met
// so far have reached `onFailure`.
void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, FileSystem& fileSystem,
                    const CompareOptions& options = {});

// The same run with the differences handed to `onDifference` as they are found, before any
// failure reaches `onFailure`; `result.differences` stays empty.
void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, const DifferenceSink& onDifference,
                    FileSystem& fileSystem, const CompareOptions& options = {});

}  // namespace parvex
