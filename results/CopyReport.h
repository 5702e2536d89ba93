#pragma once

#include <string>

#include "engine/FolderCopy.h"

namespace parvex {

// Why a copy of one entry failed, in words, for an errno or a copy failure code.
std::string CopyFailureReason(int error);

// What the window says after a Copy that did not bring everything across; empty when it
// did. A failure keeps the first line "File copy failed" or "Folder copy failed"; below it
// the reason and the file, and for a folder how many files arrived and the first few that
// did not. A stopped copy says so and what arrived.
std::string DescribeCopy(const CopyRequest& request, const CopyOutcome& outcome);

}  // namespace parvex
