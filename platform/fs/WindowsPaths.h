#pragma once

#include <string>

namespace parvex::fs {

// A path as a person gives it, made full by Windows' own rules (relative to the current folder,
// '/' read as '\', "." and ".." resolved) and given the \\?\ prefix that lifts the length
// limit; a path that has the prefix already is taken as it is. Returns 0 or a WindowsError.
int LongFullPath(const std::wstring& path, std::wstring& out);

}  // namespace parvex::fs
