/*
 * Runs a comparison by giving both roots to one PairWalk and passing on what it finds. The
 * overloads form a chain: the one returning a result calls the one that collects the differences,
 * which calls the one with a DifferenceSink, where the walk is made. Differences go to the sink
 * given to the walk, while file counts and failures are taken from it after it has ended.
 */
#include "engine/Compare.h"

#include <algorithm>

#include "engine/IgnoreSnapshot.h"
#include "engine/PairWalk.h"

namespace parvex {
namespace {

void Report(const FailureSink& onFailure, const std::vector<ListingFailure>& failures) {
    // An empty sink is allowed and drops the failures; calling an empty std::function would throw.
    if (onFailure) {
        for (const ListingFailure& failure : failures) {
            onFailure(failure);
        }
    }
}

}  // namespace

void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, const DifferenceSink& onDifference,
                    FileSystem& fileSystem, const CompareOptions& options) {
    // Clears whatever an earlier run left, before the walk starts, since the collecting overload
    // appends to this same object.
    result = {};
    const IgnoreSnapshot snapshot(ignoreList);
    CompareOptions walkOptions = options;
    if (walkOptions.openFolderLimit == 0) {
        // A limit of 0 means the caller set none. Half of the file system's limit is taken, but at
        // least 1: a limit of 1 would halve to 0.
        walkOptions.openFolderLimit = std::max<std::size_t>(fileSystem.OpenFolderLimit() / 2, 1);
    }
    PairWalk walk(fileSystem, primaryRoot, secondaryRoot, snapshot, walkOptions, onDifference);
    // Whatever ends the walk, the failures met so far are given, Primary first, and the counts
    // tell how far it got.
    const auto finish = [&] {
        result.primaryFileCount = walk.Files(Side::Primary);
        result.secondaryFileCount = walk.Files(Side::Secondary);
        Report(onFailure, walk.Failures(Side::Primary));
        Report(onFailure, walk.Failures(Side::Secondary));
    };
    try {
        walk.Run();
    } catch (...) {
        // The counts and failures are handed over before the walk's exception goes on to the
        // caller unchanged.
        finish();
        throw;
    }
    finish();
}

void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, FileSystem& fileSystem,
                    const CompareOptions& options) {
    CompareFolders(
        result, primaryRoot, secondaryRoot, ignoreList, onFailure,
        [&](const Difference& difference) { result.differences.push_back(difference); }, fileSystem,
        options);
}

ComparisonResult CompareFolders(const std::string& primaryRoot, const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                const FailureSink& onFailure, FileSystem& fileSystem,
                                const CompareOptions& options) {
    ComparisonResult result;
    // If this throws, the partly filled result is lost with it; a caller that wants it must use an
    // overload that takes `result`.
    CompareFolders(result, primaryRoot, secondaryRoot, ignoreList, onFailure, fileSystem, options);
    return result;
}

}  // namespace parvex
