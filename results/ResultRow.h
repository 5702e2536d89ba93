#pragma once

// What the results list shows for a difference, and what Copy and Explore do with a row:
// plain decisions, without a window, so that they can be tested as a table.

#include <array>
#include <string>

#include "engine/Compare.h"

namespace parvex {

// The value kept with every row: the side that holds the entry, which is also the column
// holding the row's path (the other column holds the message).
enum RowSide : int {
    kPrimarySide = 0,    // missing on the Secondary side, or a file of another size
    kSecondarySide = 1,  // on the Secondary side only
};

// Any value but 0 counts as the Secondary side, as rows have always been read.
inline RowSide SideOfRow(long long itemData) {
    return itemData != 0 ? kSecondarySide : kPrimarySide;
}
inline int PathColumn(RowSide side) {
    return side;
}
inline int MessageColumn(RowSide side) {
    return 1 - side;
}

// One row: its side, the entry's path below the roots (native bytes) and the message (UTF-8).
struct ResultRow {
    RowSide side;
    std::string path;
    std::string message;
};

ResultRow MakeResultRow(const Difference& difference);

// "!! File missing", "!! Exists, different size" or "!! Folder missing (contains N items)".
std::string DifferenceMessage(const Difference& difference);
inline constexpr const char* kSizeDiffersMessage = "!! Exists, different size";

// A root, one separator, a path below it; nothing normalised, so a root ending in '/' gives
// two in a row.
std::string JoinRoot(const std::string& root, const std::string& path);

// Where Copy takes a row's entry from and puts it: from the side that holds it to the other.
struct CopyPlan {
    std::string source;
    std::string destination;
    // An empty root names no folder: joined, it would name the file system's own root.
    bool sourceNamed = false;
    bool destinationNamed = false;
    // Only a file of another size is replaced; for a missing entry the destination must be free.
    CopyMode mode = CopyMode::CreateOnly;
};

// `message` is the text of the row's message column.
CopyPlan PlanCopy(RowSide side, const std::string& message, const std::string& primaryRoot,
                  const std::string& secondaryRoot, const std::string& path);

// The two folders Explore opens for a row: the one holding the entry's counterpart on the
// other side first, then the one holding the entry on its own side. Each is the joined path
// cut at its last separator, so an entry directly in a root gives the root itself.
std::array<std::string, 2> ExploreFolders(RowSide side, const std::string& primaryRoot,
                                          const std::string& secondaryRoot,
                                          const std::string& path);

}  // namespace parvex
