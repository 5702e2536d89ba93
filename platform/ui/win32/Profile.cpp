// The program's memory between runs: the registry under HKEY_CURRENT_USER, a key for each
// section below the location, a string value for each entry.

#include "platform/ui/Profile.h"

#include <string>

#include "platform/ui/win32/WideText.h"

namespace parvex {
namespace {

// Joins the two with one backslash; a null or empty section gives the location's own key, with no
// trailing backslash.
std::wstring SectionKey(const CString& location, const char* section) {
    std::wstring key(win32::Wide(location));
    if (section && *section) {
        key += L'\\';
        key += win32::Wide(CString(section));
    }
    return key;
}

// Owns one registry handle and closes it on leaving scope, so the early returns below need no
// cleanup. Copying is deleted because two owners would close the same handle twice.
class Key {
public:
    explicit Key(HKEY key = nullptr) : key_(key) {}
    ~Key() {
        if (key_) {
            RegCloseKey(key_);
        }
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // For a call that fills the handle in. Use it on an empty Key only: a handle already held
    // would be overwritten without being closed.
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_;
};

}  // namespace

CString Profile::UserLocation() {
    return "Software\\Parvex";
}

// Gives nullopt when the key or value cannot be read, is not a REG_SZ, or outgrows the buffer on
// all four attempts. A stored empty string comes back as an empty text, not as nullopt.
std::optional<CString> Profile::GetString(const char* section, const char* entry) const {
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(location_, section).c_str(), 0, KEY_QUERY_VALUE,
                      key.Out()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const std::wstring name(win32::Wide(CString(entry)));
    // The value may grow between asking its size and reading it: asked again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
                ERROR_SUCCESS ||
            type != REG_SZ) {
            return std::nullopt;
        }
        // One unit more than asked for, which also covers an odd byte count lost in the division:
        // 5 bytes give 2 + 1 units, so 6 bytes are offered.
        std::wstring units(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(units.size() * sizeof(wchar_t));
        const LSTATUS status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(units.data()), &read);
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        // The type is tested again because the value may have been replaced since its size was
        // asked.
        if (status != ERROR_SUCCESS || type != REG_SZ) {
            return std::nullopt;
        }
        // The stored terminator, when there is one, and anything after it are not the text.
        units.resize(read / sizeof(wchar_t));
        if (const std::size_t end = units.find(L'\0'); end != std::wstring::npos) {
            units.resize(end);
        }
        return win32::FromWide(units);
    }
    return std::nullopt;
}

bool Profile::WriteString(const char* section, const char* entry, const CString& value) const {
    Key key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(location_, section).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring name(win32::Wide(CString(entry)));
    // The registry counts bytes and wants the terminator included: a text of three units is stored
    // as 8 bytes.
    const DWORD bytes = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.GetWide()), bytes) == ERROR_SUCCESS;
}

}  // namespace parvex
