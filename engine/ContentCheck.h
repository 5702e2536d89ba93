#pragma once

// Comparing the contents of one pair of files for a comparison run: the file system's
// CompareFiles, counted into the run's progress and stopped with it, and its failures in the
// words of the run's other failures.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/FileSystem.h"
#include "engine/ListingFailure.h"
#include "engine/RunProgress.h"

namespace parvex {

// Compares the files `name` of two open folders, which the walk saw with `size` bytes each.
// Every byte of the pair counts into `progress` (AddContentCompared), those left unread after
// a difference or a failure too, so that the count reaches the total the walk announced. A
// cancelled `progress` stops the comparison and throws ComparisonCancelled.
ContentComparison CompareContents(FileSystem& fileSystem, const OpenFolder& primaryFolder,
                                  const OpenFolder& secondaryFolder, std::string_view name,
                                  std::uint64_t size, RunProgress* progress);

// The failure a run reports for a pair whose comparison failed: CannotRead, with the path of
// the file that could not be read.
ListingFailure ReadFailure(const ContentComparison& comparison, std::string primaryPath,
                           std::string secondaryPath);

// Why a file could not be read, for "cannot read PATH: REASON".
std::string ReadFailureReason(int error);

}  // namespace parvex
