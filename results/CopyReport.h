#pragma once

#include <string>
#include <vector>

#include "engine/Compare.h"
#include "engine/FolderCopy.h"

namespace parvex {

// Why a copy of one entry failed, in words, for an errno or a copy failure code.
std::string CopyFailureReason(int error);

// What the window says when Copy refuses a row before anything is done: a file and a folder
// of the same path (neither ever replaces the other), or a compared root that was empty.
// Empty when the row can be copied.
std::string RefuseCopy(const Difference& difference, const std::string& primaryRoot,
                       const std::string& secondaryRoot);

// One row's part in a Copy: what was asked, from which side, and what became of it.
struct RowCopy {
    CopyRequest request;
    Side from = Side::Primary;
    CopyOutcome outcome;
    bool attempted = false;  // false: the Copy ended (stopped, or a root refused) before it
    bool Arrived() const { return attempted && outcome.Complete(); }
};

// What the window says after a Copy of one row that did not bring everything across; empty
// when it did. A failure keeps the first line "File copy failed" or "Folder copy failed";
// below it the reason and the file, and for a folder how many files arrived and what did
// not, counted by reason, the failures that lose data (no space, permission) first. A stopped
// copy says so and what arrived. A root that cannot be used is named as the root.
std::string DescribeCopy(const RowCopy& row);

// The same for a Copy of one or more rows, in one message: for several, how many arrived,
// and each row that did not with why. Empty when every row arrived.
std::string DescribeCopies(const std::vector<RowCopy>& rows);

}  // namespace parvex
