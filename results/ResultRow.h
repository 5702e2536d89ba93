#pragma once

// What the results list shows for a difference, and what Copy and Explore do with a row:
// plain decisions, without a window, so that they can be tested as a table.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Compare.h"
#include "engine/FolderCopy.h"

namespace parvex {

// The value kept with every row: the side that holds the entry, which is also the column
// holding the row's path (the other column holds the message).
enum RowSide : int {
    kPrimarySide = 0,    // missing on the Secondary side, or a file of another size or content
    kSecondarySide = 1,  // on the Secondary side only
};

// Any value but 0 counts as the Secondary side.
inline RowSide SideOfRow(long long itemData) {
    return itemData != 0 ? kSecondarySide : kPrimarySide;
}
inline RowSide SideOf(const Difference& difference) {
    return difference.side == Side::Primary ? kPrimarySide : kSecondarySide;
}
inline int PathColumn(RowSide side) {
    return side;
}
inline int MessageColumn(RowSide side) {
    return 1 - side;
}

// "!! File missing", "!! Exists, different size", "!! Exists, different content",
// "!! Folder missing (contains N items)", ...
std::string DifferenceMessage(const Difference& difference);

// A root, one separator, a path below it; nothing normalised, so a root ending in '/' gives
// two in a row.
std::string JoinRoot(const std::string& root, const std::string& path);

// What Copy does with a row: bring its entry from the side that holds it to the other,
// between the roots that the row's run compared. Decided from the difference itself, never
// from the row's text: only a file of another size or other content is replaced, and only
// while it still has the size the run saw. Null when a root is empty (joined, it would name the
// file system's own root) and for a file facing a folder, which Copy refuses (RefuseCopy).
std::optional<CopyRequest> PlanCopy(const Difference& difference, const std::string& primaryRoot,
                                    const std::string& secondaryRoot);

// The two folders Explore opens for a row: the one holding the entry's counterpart on the
// other side first, then the one holding the entry on its own side. Each is the joined path
// cut at its last separator, so an entry directly in a root gives the root itself.
std::array<std::string, 2> ExploreFolders(const Difference& difference,
                                          const std::string& primaryRoot,
                                          const std::string& secondaryRoot);

// What the window says when the file manager could not be asked to show `folders` (one or
// more): each quoted for a person.
std::string DescribeExploreFailure(const std::vector<std::string>& folders);

}  // namespace parvex
