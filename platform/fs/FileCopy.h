#pragma once

#include <string>

namespace parvex::fs {

// True when `path` is a folder, links followed; false when it is not or cannot be reached.
bool IsFolder(const std::string& path);

// Copies a file's content, permission bits and modification time; links are followed. The
// copy is written under a temporary name beside the destination and renamed into place only
// when complete, so a failure leaves an existing destination file as it was and no temporary
// file behind. Returns 0 or an errno.
int CopyFile(const std::string& source, const std::string& destination);

// Creates `destination` (an existing folder is filled) and copies into it everything in
// `source` whose name does not begin with a full stop, depth first, files replacing files of
// the same name. Never descends into the destination itself, never follows a link cycle, and
// works relative to open folders, so neither depth nor path length is limited. Returns true
// when everything was copied; what was copied stays either way.
bool CopyFolder(const std::string& source, const std::string& destination);

}  // namespace parvex::fs
