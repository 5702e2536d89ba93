#pragma once

#include <atomic>

#include "engine/Scan.h"

namespace parvex {

// ScanFolder for a scan that runs beside another: it ends early, at the next folder, once
// `stop` is set (the other scan failed, so this one's result will not be used).
FileCount ScanFolderUntil(const std::atomic<bool>& stop, FileSystem& fileSystem,
                          const std::string& root, FolderTree& tree, const IgnoreSnapshot& ignore,
                          std::vector<ListingFailure>& failures, const ScanOptions& options);

}  // namespace parvex
