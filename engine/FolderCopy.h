#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Compare.h"
#include "engine/CopyProgress.h"
#include "engine/FileSystem.h"

namespace parvex {

// One Copy: the entry at `path` below `sourceRoot` brought to the same path below
// `destinationRoot`. The roots are used exactly as given; below the destination root no
// symbolic link is followed, so nothing is written outside it.
struct CopyRequest {
    std::string sourceRoot;
    std::string destinationRoot;
    std::string path;     // names joined by kSeparator, no leading separator
    bool folder = false;  // the comparison saw a folder here
    // Files only: Replace for a file of another size, whose destination must still have
    // `replacedSize` bytes; CreateOnly puts the copy only where nothing is.
    CopyMode mode = CopyMode::CreateOnly;
    std::uint64_t replacedSize = 0;
};

// An entry that a folder copy left out, and why (an errno or a copy failure code).
struct CopyFailure {
    std::string path;  // below the roots
    int error = 0;
    friend bool operator==(const CopyFailure&, const CopyFailure&) = default;
};

struct CopyOutcome {
    // Why the entry itself was not copied (for a folder: it could not be opened or made), or
    // ECANCELED when stopped; 0 when it arrived, for a folder even with gaps inside.
    int error = 0;
    FileCount filesCopied = 0;
    // Inside a folder: the first few entries that were not copied, in copy order, and how
    // many there were in all.
    std::vector<CopyFailure> failures;
    std::size_t failureCount = 0;
    bool Complete() const { return error == 0 && failureCount == 0; }
};

// How many of a folder copy's failures are kept by name.
inline constexpr std::size_t kKeptCopyFailures = 5;

// Copies one entry. A folder is created (an existing one is filled) and everything in the
// source whose name does not begin with a full stop is copied into it, depth first; files
// inside it are only created, never replaced. Only regular files are copied: pipes, sockets
// and devices are left out and reported. Folders the copy creates get their source's
// permission bits and modification time. Never descends into the destination itself, never
// follows a link cycle, and works relative to open folders, so neither depth nor path length
// is limited. What was copied stays whatever fails. `progress`, when given, is told of every
// file and byte and can stop the copy.
CopyOutcome CopyEntry(FileSystem& fileSystem, const CopyRequest& request,
                      CopyProgress* progress = nullptr);

}  // namespace parvex
