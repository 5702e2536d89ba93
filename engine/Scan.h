#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/FolderTree.h"
#include "engine/IgnoreSnapshot.h"
#include "engine/RunProgress.h"

namespace parvex {

// Files counted by a scan or inside a reported folder; one width from the scan to the result.
using FileCount = std::uint64_t;

// A folder that could not be listed (or listed only in part): the path as the scan formed it,
// root + separator + relative path, and the errno.
struct ListingFailure {
    std::string folder;
    int error = 0;
};

struct ScanOptions {
    // Most folders kept open at once on the descent path; deeper ones are reopened from an
    // ancestor when needed, so a tree of any depth stays within the descriptor limit.
    std::size_t openFolderLimit = 256;
    // Counted into and checked between folders when given; a cancelled run throws
    // ComparisonCancelled.
    RunProgress* progress = nullptr;
    RunProgress::SideIndex side = RunProgress::kPrimary;
};

// Scans `root` into `tree`: every entry below it except names beginning with a full stop and
// ignored names, each folder's entries in listing order, depth first. Returns the number of
// kept files. A folder that cannot be listed stays in the tree without entries, and its
// failure is appended to `failures`; a folder already on the descent path (a link cycle) is
// not entered and fails with ELOOP.
FileCount ScanFolder(FileSystem& fileSystem, const std::string& root, FolderTree& tree,
                     const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
                     const ScanOptions& options = {});

// The file count of a chain and everything below it, counted by a walk of it.
FileCount CountFiles(const FolderTree& tree, Chain chain);

}  // namespace parvex
