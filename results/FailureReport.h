#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/ListingFailure.h"

namespace parvex {

// What the window tells the user after a run in which folders could not be listed, in
// words: a root that could not be opened is named as such, then the first few folders with
// the system's reason and the total, and what that means for the rows. Empty when nothing
// failed; files whose contents could not be compared are listed apart. `failures` come
// Primary first, as the comparison delivers them.
std::string DescribeFailures(const std::vector<ListingFailure>& failures,
                             const std::string& primaryRoot, const std::string& secondaryRoot,
                             std::size_t shown = 5);

// A path quoted for a person: on one line, every name told apart.
std::string QuotedPath(const std::string& path);

// One failure as a line of the trace: cannot list 'FOLDER': REASON.
std::string DescribeFailure(const ListingFailure& failure);

}  // namespace parvex
