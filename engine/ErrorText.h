#pragma once

#include <cerrno>
#include <string>

namespace parvex {

// A Windows error code (GetLastError) as a file system reports it to the engine: marked so that
// it never equals an errno value or one of the engine's own codes. Bit 29 is the one Windows
// leaves to applications, so no system error code has it.
inline constexpr int kWindowsErrorBit = 1 << 29;

inline constexpr int WindowsError(unsigned long code) {
    return kWindowsErrorBit | static_cast<int>(code & 0x1FFFFFFF);
}

// A folder that is no longer the one the walk passed (it was replaced since).
#ifdef _WIN32
inline constexpr int kFolderReplaced = WindowsError(1006);  // ERROR_FILE_INVALID
#else
inline constexpr int kFolderReplaced = ESTALE;
#endif

// The reason an error code gives, in the system's own words: strerror for an errno value, the
// system's message text (FormatMessageW) for a Windows error code.
std::string ErrorText(int error);

}  // namespace parvex
