#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/IgnoreSnapshot.h"
#include "engine/RootNesting.h"
#include "engine/RunProgress.h"

namespace parvex {

// Files counted by a scan or inside a reported folder; one width from the scan to the result.
using FileCount = std::uint64_t;

// Why a part of a tree is missing from a scan.
enum class FailureKind : std::uint8_t {
    CannotList,     // the folder could not be opened or listed (or listed only in part)
    CannotExamine,  // one entry could not be examined; `folder` is the entry's path
    FolderCycle,    // the folder is one of the folders it lies in: not entered (ELOOP)
    // A symbolic link below a folder reached through a link leads to a folder that the scan
    // already entered that way: not entered again (ELOOP). See CompareFolders.
    AlreadyEntered,
    // A file whose content could not be compared; `folder` is the file's path. Neither a
    // difference nor a sign of sameness.
    CannotRead,
};

// Something the scan could not read: the path as the scan formed it, root + separator +
// relative path, the errno and what kind of failure it is.
struct ListingFailure {
    std::string folder;
    int error = 0;
    FailureKind kind = FailureKind::CannotList;
};

// One failure in words, for a person: "cannot list PATH: REASON", "not entering PATH: it
// contains itself (folder cycle)", "cannot read PATH: REASON", ... `quotedPath` is the failure's
// path as the caller quotes it for where the line goes (a terminal, a window).
std::string FailureMessage(const ListingFailure& failure, std::string_view quotedPath);

struct ScanOptions {
    // Most folders kept open at once on the descent path; deeper ones are reopened from an
    // ancestor when needed, so a tree of any depth stays within the descriptor limit. 0: what
    // the file system allows (FileSystem::OpenFolderLimit), shared by the scans that run at once.
    std::size_t openFolderLimit = 0;
    // Counted into and checked between folders when given; a cancelled run throws
    // ComparisonCancelled.
    RunProgress* progress = nullptr;
    // Threads that open and list folders ahead of the two walks of a comparison while the file
    // system is slow (0: the walks list alone), and how many folders each walk may have opened
    // ahead of itself (at most half of its share of open folders). The result is the same
    // either way. See ListingPool for when they work.
    //
    // The defaults were measured on a file system that answers every request after 1 ms (a
    // network share): with 16 threads and 32 folders the walks kept about 6 requests in flight
    // on average, with 32 and 128 about 8, with 64 and 128 about 10, and 128 threads gained
    // nothing more.
    std::size_t listingThreads = kDefaultListingThreads;
    std::size_t readAhead = kDefaultReadAhead;
    // Read ahead whatever the file system's speed, not only while it is slow: for tests.
    bool readAheadAlways = false;
    // Which root lies inside the other, if one does: the inner root is left out of the outer
    // root's side as if it were not there.
    std::optional<RootNesting> nesting;
    // Compare the bytes of every pair of files of one size (ContentDiffers, CannotRead);
    // without it the contents are never read.
    bool compareContents = false;

    static constexpr std::size_t kDefaultListingThreads = 64;
    static constexpr std::size_t kDefaultReadAhead = 128;
};

}  // namespace parvex
