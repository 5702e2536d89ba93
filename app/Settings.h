#pragma once

#include <optional>

#include "platform/ui/Profile.h"
#include "platform/ui/Win.h"

namespace parvex {

// What the main dialog starts with when nothing else is said, and what it keeps between runs.
struct Remembered {
    CString primaryRoot;
    CString secondaryRoot;
    CStringList ignoreList;         // kDefaultIgnoredName until the user changes it
    std::optional<POINT> position;  // the window's top-left corner on the desktop
    bool compareContents = false;   // START compares the bytes of files of one size
};

// Where Parvex remembers its roots, its ignore list, the window's position and whether
// contents are compared: the profile (an INI file on Linux, the registry on Windows).
// Names are kept as their percent-encoded native names, so one that is not UTF-8 comes back
// exactly; a store that is missing, unreadable or not as written here gives the defaults for
// what it spoils, never a failure.
class Settings {
public:
    // An INI file's path on Linux, a key under HKEY_CURRENT_USER on Windows.
    explicit Settings(CString place) : profile_(std::move(place)) {}

    // The user's own (Profile::UserLocation).
    static CString UserPlace() { return Profile::UserLocation(); }
    const CString& Place() const { return profile_.Location(); }

    Remembered Load() const;
    // Each returns false when the store could not be written.
    bool SaveRoots(const CString& primaryRoot, const CString& secondaryRoot) const;
    bool SaveIgnoreList(const CStringList& ignoreList) const;
    bool SavePosition(const POINT& position) const;
    bool SaveCompareContents(bool compareContents) const;

private:
    Profile profile_;
};

}  // namespace parvex
