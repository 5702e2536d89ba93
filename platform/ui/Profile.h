#pragma once

#include <optional>

#include "platform/ui/Win.h"

namespace parvex {

// Where the program remembers what it keeps between runs: a string for each section and
// entry. On Linux an INI file, on Windows a registry key under HKEY_CURRENT_USER. A store that
// is missing, unreadable or spoiled reads as empty; a write that fails says so.
class Profile {
public:
    // An INI file's path on Linux; on Windows a key's path under HKEY_CURRENT_USER.
    explicit Profile(CString location) : location_(std::move(location)) {}

    // The user's own: parvex/parvex.conf in the XDG configuration folder ($XDG_CONFIG_HOME,
    // else ~/.config) on Linux, Software\Parvex on Windows.
    static CString UserLocation();

    const CString& Location() const { return location_; }
    // Nothing when the entry is missing or holds no string.
    std::optional<CString> GetString(const char* section, const char* entry) const;
    bool WriteString(const char* section, const char* entry, const CString& value) const;

private:
    CString location_;
};

}  // namespace parvex
