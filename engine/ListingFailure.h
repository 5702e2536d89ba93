#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvex {

// Why a part of a tree is missing from a walk.
enum class FailureKind : std::uint8_t {
    CannotList,     // the folder could not be opened or listed (or listed only in part)
    CannotExamine,  // one entry could not be examined; `folder` is the entry's path
    FolderCycle,    // the folder is one of the folders it lies in: not entered (ELOOP)
    // A symbolic link below a folder reached through a link leads to a folder that the walk
    // already entered that way: not entered again (ELOOP). See CompareFolders.
    AlreadyEntered,
    // A file whose content could not be compared; `folder` is the file's path. Neither a
    // difference nor a sign of sameness.
    CannotRead,
};

// Something the walk could not read: the path as the walk formed it, root + separator +
// relative path, the error code and what kind of failure it is.
struct ListingFailure {
    std::string folder;
    int error = 0;
    FailureKind kind = FailureKind::CannotList;
};

// One failure in words, for a person: "cannot list PATH: REASON", "not entering PATH: it
// contains itself (folder cycle)", "cannot read PATH: REASON", ... `quotedPath` is the failure's
// path as the caller quotes it for where the line goes (a terminal, a window).
std::string FailureMessage(const ListingFailure& failure, std::string_view quotedPath);

}  // namespace parvex
