#pragma once

#include <string>
#include <vector>

#include "engine/Compare.h"
#include "tests/support/FakeFileSystem.h"

namespace parvex::test {

// The reference comparison, slow on purpose and plain to check by reading: relative paths stored in
// every node, a pre-order search of the whole Secondary tree for every Primary entry, file counts
// walked anew for every report. The engine must produce the same pairs, counts and failures.
ComparisonResult LiteralCompare(const FakeFileSystem& fs, const std::string& primaryRoot,
                                const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                std::vector<ListingFailure>& failures);

}  // namespace parvex::test
