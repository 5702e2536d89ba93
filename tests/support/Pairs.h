#pragma once

#include <algorithm>
#include <string>

#include "cli/DifferenceCode.h"
#include "engine/Compare.h"
#include "engine/IgnoreSnapshot.h"
#include "engine/PathSeparator.h"

namespace parvex::test {

// A path with '/' for the platform's separator, so one expectation serves every platform.
inline std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), kSeparator, '/');
    return path;
}
// The reverse: a path written with '/' as the platform writes it.
inline std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}

// The ignore list both programs start with.
inline const std::vector<std::string> kDefaultIgnore = {kDefaultIgnoredName};

// "RS a.txt | RD1 docs/old": a difference list as one readable line, for expectations and
// for failure messages that show both sides.
inline std::string Pairs(const std::vector<Difference>& differences) {
    std::string text;
    for (const Difference& pair : differences) {
        text += (text.empty() ? "" : " | ") + cli::DifferenceCode(pair) + " " + Slashed(pair.path);
    }
    return text;
}
inline std::string Pairs(const ComparisonResult& result) {
    return Pairs(result.differences);
}

// "/p/a 13 | /p/b/x 5 examine": path and errno of each failure, and its kind unless it is a
// folder that could not be listed.
inline std::string Failures(const std::vector<ListingFailure>& failures) {
    std::string text;
    for (const ListingFailure& failure : failures) {
        text += (text.empty() ? "" : " | ") + Slashed(failure.folder) + " " +
                std::to_string(failure.error);
        switch (failure.kind) {
            case FailureKind::CannotList:
                break;
            case FailureKind::CannotExamine:
                text += " examine";
                break;
            case FailureKind::FolderCycle:
                text += " cycle";
                break;
            case FailureKind::AlreadyEntered:
                text += " again";
                break;
            case FailureKind::CannotRead:
                text += " read";
                break;
        }
    }
    return text;
}

}  // namespace parvex::test
