#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/FolderTree.h"
#include "engine/IgnoreSnapshot.h"
#include "engine/ListingPool.h"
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
    // already entered that way: not entered again (ELOOP). See ScanFolder.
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
    RunProgress::SideIndex side = RunProgress::kPrimary;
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
    // The pool those threads form; CompareFolders sets it for its scans.
    ListingPool* pool = nullptr;
    // A folder below the root (its path relative to the root) that the scan leaves out as if
    // it were not there: the other root, when it lies inside this one.
    std::string leaveOut;
    // For CompareFolders: which root lies inside the other, if one does; it sets `leaveOut`
    // of the outer root's scan from it.
    std::optional<RootNesting> nesting;
    // Compare the bytes of every pair of files of one size (ContentDiffers, CannotRead);
    // without it the contents are never read.
    bool compareContents = false;

    static constexpr std::size_t kDefaultListingThreads = 64;
    static constexpr std::size_t kDefaultReadAhead = 128;
};

// Scans `root` into `tree`: every entry below it except names beginning with a full stop and
// ignored names, each folder's entries in listing order, depth first. Returns the number of
// kept files. A folder that cannot be listed stays in the tree without entries, and its
// failure is appended to `failures`; so is an entry that cannot be examined, which is left out.
//
// Which folders are entered, so that every scan ends, also where links form a dense graph
// (/proc, /sys), while a link to a folder elsewhere in an ordinary tree is followed as often
// as it is met:
// - a folder that is one of the folders it lies in (same device and inode) is a cycle and is
//   not entered;
// - a folder itself is otherwise always entered, and so is a folder reached through a
//   symbolic link from folders that were all reached as themselves;
// - below a folder reached through a link, a link to a folder is followed only the first time
//   the scan meets that folder there; every later time it is reported, not entered.
FileCount ScanFolder(FileSystem& fileSystem, const std::string& root, FolderTree& tree,
                     const IgnoreSnapshot& ignore, std::vector<ListingFailure>& failures,
                     const ScanOptions& options = {});

// The file count of a chain and everything below it, counted by a walk of it.
FileCount CountFiles(const FolderTree& tree, Chain chain);

}  // namespace parvex
