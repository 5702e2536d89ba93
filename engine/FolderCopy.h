#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Compare.h"
#include "engine/CopyProgress.h"
#include "engine/FileSystem.h"

namespace parvex {

// Failures of a copy that neither errno nor the file system has a word for.
inline constexpr int kFolderCycle = 0x10010;         // the folder is one of the folders it lies in
inline constexpr int kAlreadyEntered = 0x10011;      // a link below a link, to a folder entered so
inline constexpr int kDifferentFileThere = 0x10012;  // another file already has the name
inline constexpr int kRootReplaced = 0x10013;        // a root is no longer the folder compared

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
    // The roots as the comparison opened them, where it could: a root that is another folder
    // now (a disk mounted in its place, a link put there) is refused before anything is written.
    std::optional<FolderId> sourceRootId = std::nullopt;
    std::optional<FolderId> destinationRootId = std::nullopt;
};

// Which root a copy could not use.
enum class CopyRoot : std::uint8_t { None, Source, Destination };

// The entries a folder copy left out for one reason (an errno or a copy failure code): how
// many, and the first few by path below the roots, in copy order.
struct CopyFailures {
    int error = 0;
    std::size_t count = 0;
    std::vector<std::string> paths;
    friend bool operator==(const CopyFailures&, const CopyFailures&) = default;
};

struct CopyOutcome {
    // Why the entry itself was not copied (for a folder: it could not be opened or made), or
    // ECANCELED when stopped; 0 when it arrived, for a folder even with gaps inside.
    int error = 0;
    CopyRoot failedRoot = CopyRoot::None;  // `error` is about this root, not the entry
    FileCount filesCopied = 0;
    // Inside a folder: files that were already at the destination, byte for byte the same.
    FileCount filesAlreadyThere = 0;
    // Inside a folder: what was not copied, one record per reason in the order first met,
    // and how many entries in all.
    std::vector<CopyFailures> failures;
    std::size_t failureCount = 0;
    bool Complete() const { return error == 0 && failureCount == 0; }
};

// How many of a folder copy's failures are kept by name, for each reason.
inline constexpr std::size_t kKeptCopyFailures = 3;

// Copies one entry. A folder is created (an existing one is completed) with everything in the
// source, names beginning with a full stop included, depth first. Inside it files are only
// created, never replaced: a file already there that is byte for byte its source counts as
// copied, another one fails with kDifferentFileThere. Only regular files are copied: pipes,
// sockets and devices are left out and reported. The folders of the copy get their source's
// permission bits and modification time once their content is in, also when the copy is
// stopped (those it made) and when it completes folders that were there. Never descends into
// the destination root or the copy itself, never follows a link cycle, and works relative to
// open folders, so neither depth nor path length is limited. What was copied stays whatever
// fails. `progress`, when given, is told of every file and byte and can stop the copy.
CopyOutcome CopyEntry(FileSystem& fileSystem, const CopyRequest& request,
                      CopyProgress* progress = nullptr);

}  // namespace parvex
