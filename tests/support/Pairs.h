#pragma once

#include <string>

#include "cli/DifferenceCode.h"
#include "engine/Compare.h"

namespace parvex::test {

// "RS a.txt | RD1 docs/old": a difference list as one readable line, for expectations and
// for failure messages that show both sides.
inline std::string Pairs(const std::vector<Difference>& differences) {
    std::string text;
    for (const Difference& pair : differences) {
        text += (text.empty() ? "" : " | ") + cli::DifferenceCode(pair) + " " + pair.path;
    }
    return text;
}
inline std::string Pairs(const ComparisonResult& result) {
    return Pairs(result.differences);
}

inline std::string Failures(const std::vector<ListingFailure>& failures) {
    std::string text;
    for (const ListingFailure& failure : failures) {
        text += (text.empty() ? "" : " | ") + failure.folder + " " + std::to_string(failure.error);
    }
    return text;
}

}  // namespace parvex::test
