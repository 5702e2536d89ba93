#pragma once

#include <cstddef>
#include <optional>

#include "engine/RootNesting.h"
#include "engine/RunProgress.h"

namespace parvex {

// How the walk reads folders ahead of itself, for parvex-diff's --threads, the benchmarks and
// the tests: the defaults suit every file system, and the answer is the same whatever they
// are. See ListingPool for when the threads work.
//
// The defaults were measured on a file system that answers every request after 1 ms (a
// network share): with 16 threads and 32 folders the walks kept about 6 requests in flight on
// average, with 32 and 128 about 8, with 64 and 128 about 10, and 128 threads gained nothing
// more.
struct ReadAheadTuning {
    // Threads that open and list folders ahead of the walk (0: the walk lists alone).
    std::size_t threads = kDefaultThreads;
    // Folders each side may have opened ahead of itself, at most a quarter of its share of
    // open folders.
    std::size_t folders = kDefaultFolders;
    // Read ahead as where requests wait, whatever the file system: for tests.
    bool always = false;

    static constexpr std::size_t kDefaultThreads = 64;
    static constexpr std::size_t kDefaultFolders = 128;
};

// What a caller chooses of a comparison run.
struct CompareOptions {
    // Most folders kept open at once on each side's descent path; deeper ones are reopened
    // from an ancestor when needed, so a tree of any depth stays within the descriptor limit.
    // 0: what the file system allows (FileSystem::OpenFolderLimit), shared by both sides.
    std::size_t openFolderLimit = 0;
    // Counted into and checked between folders when given; a cancelled run throws
    // ComparisonCancelled.
    RunProgress* progress = nullptr;
    // Which root lies inside the other, if one does: the inner root is left out of the outer
    // root's side as if it were not there.
    std::optional<RootNesting> nesting;
    // Compare the bytes of every pair of files of one size (ContentDiffers, CannotRead);
    // without it the contents are never read.
    bool compareContents = false;
    ReadAheadTuning readAhead;
};

}  // namespace parvex
