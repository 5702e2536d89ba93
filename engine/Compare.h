#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Scan.h"
#include "platform/fs/FolderLister.h"

namespace parvex {

// One pair of the difference list. `code` is one of "RS", "RF", "RD<n>", "LF", "LD<n>": the
// first letter names the tree holding the entry (R Primary, L Secondary only), the second
// the kind (F file, D folder with n files inside, S size differs). `path` is the entry's
// path below its root, names joined by '/', with no leading separator.
struct Difference {
    std::string code;
    std::string path;
    friend bool operator==(const Difference&, const Difference&) = default;
};

// What one comparison run fills.
struct ComparisonResult {
    std::vector<Difference> differences;  // in reporting order
    std::int32_t primaryFileCount = 0;
    std::int32_t secondaryFileCount = 0;
};

// Receives the folders that could not be listed, Primary ones first, each side in scan order.
using FailureSink = std::function<void(const ListingFailure&)>;

// One comparison run: scans both roots (used exactly as given) with a snapshot of the ignore
// list, matches entries by relative path and fills `result`. The two scans run at the same
// time; what reaches `result` and `onFailure` does not depend on that.
void CompareFolders(ComparisonResult& result, const std::string& primaryRoot,
                    const std::string& secondaryRoot, const std::vector<std::string>& ignoreList,
                    const FailureSink& onFailure, fs::FolderLister& lister,
                    const ScanOptions& options = {});

// Compares two scanned trees: the Primary walk and the final Secondary-only report. Sets the
// matched flags of `secondary`.
void CompareTrees(ComparisonResult& result, const FolderTree& primary, FolderTree& secondary);

}  // namespace parvex
