#pragma once

namespace parvex {

// What joins a folder's path and a name in every path the engine forms: the platform's own.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

}  // namespace parvex
