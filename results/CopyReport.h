#pragma once

#include <string>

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

// What the window says after a Copy that did not bring everything across; empty when it
// did. A failure keeps the first line "File copy failed" or "Folder copy failed"; below it
// the reason and the file, and for a folder how many files arrived and the first few that
// did not. A stopped copy says so and what arrived.
std::string DescribeCopy(const CopyRequest& request, const CopyOutcome& outcome);

}  // namespace parvex
