#pragma once

#include <string>

#include "engine/FileSystem.h"

namespace parvex {

// True when `path` names a folder that can be opened, links followed.
bool IsFolder(FileSystem& fileSystem, const std::string& path);

// Copies the file `source` to `destination` (both paths used exactly as given), links
// followed. Returns 0 or an errno; on failure the destination is as it was.
int CopyFile(FileSystem& fileSystem, const std::string& source, const std::string& destination,
             CopyMode mode);

// Creates `destination` (an existing folder is filled) and copies into it everything in
// `source` whose name does not begin with a full stop, depth first. Files are only created,
// never replaced: a file already at the destination is left alone and makes the copy
// incomplete. Every folder the copy creates gets its source's permission bits and
// modification time. Never descends into the destination itself, never follows a link cycle,
// and works relative to open folders, so neither depth nor path length is limited. Returns
// true when everything was copied; what was copied stays either way.
bool CopyFolder(FileSystem& fileSystem, const std::string& source, const std::string& destination);

}  // namespace parvex
