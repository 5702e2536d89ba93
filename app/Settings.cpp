/*
 * Keeps the roots, ignore list, window position and contents option in a profile store and reads
 * them back. Paths and names pass through Encode on the way out and Decode on the way in, so bytes
 * outside plain ASCII survive as percent escapes. Load starts from defaults and replaces a value
 * only when its entry is present, and the save methods return what the store reports about the
 * write. The section and entry names, and the text form of each value, must stay the same on both
 * sides.
 */
#include "app/Settings.h"

#include <charconv>
#include <string>
#include <string_view>

#include "app/NativeText.h"
#include "engine/IgnoreSnapshot.h"

namespace parvex {
namespace {

// Sections and entries of the profile.
constexpr const char* kRoots = "Roots";
constexpr const char* kIgnore = "Ignore";
constexpr const char* kWindow = "Window";
constexpr const char* kCompare = "Compare";

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Only unreserved characters, '%' and the separators in `keep` are ever written, so the store
// quotes and escapes nothing and every byte comes back.
CString Encode(const CString& display, std::string_view keep) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : ToNative(display)) {
        // Through unsigned char, since a negative char would give a negative index into kDigits
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte) || keep.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            // A literal '%' is reserved too and becomes "%25", so Decode can't take it for the
            // start of an escape. A space, byte 0x20, becomes "%20".
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 0xF];
        }
    }
    return CString::FromUtf8(encoded);
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

// Nothing for text Encode never writes. A '%' without two hex digits stays itself.
std::optional<CString> Decode(std::u16string_view encoded) {
    // Escapes are gathered as bytes and converted once at the end, because one character may span
    // several of them.
    std::string native;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char16_t c = encoded[i];
        // One character outside printable ASCII rejects the whole text, not just that character.
        if (c > 0x7E || c < 0x20) {
            return std::nullopt;
        }
        // The bound needs both digits inside the text: in "%4" the '%' is copied as it stands,
        // while "%41" gives 4 * 16 + 1 = 65, 'A'.
        if (c == u'%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
            HexValue(encoded[i + 2]) >= 0) {
            native += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
            i += 2;
        } else {
            native += static_cast<char>(c);
        }
    }
    return ToDisplay(native);
}

// "X Y" in pixels.
std::optional<POINT> ParsePosition(const CString& text) {
    const std::string value = text.ToUtf8();
    const std::size_t space = value.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    const char* end = value.data() + value.size();
    const auto [xEnd, xError] = std::from_chars(value.data(), value.data() + space, x);
    const auto [yEnd, yError] = std::from_chars(value.data() + space + 1, end, y);
    // Both numbers must use up their whole part. "10 -20" is read as x 10 and y -20; "10  20", "10
    // 20px" and a number too large for int give nothing.
    if (xError != std::errc() || yError != std::errc() || xEnd != value.data() + space ||
        yEnd != end) {
        return std::nullopt;
    }
    return POINT{x, y};
}

}  // namespace

Remembered Settings::Load() const {
    Remembered remembered;
    remembered.ignoreList = CStringList{kDefaultIgnoredName};
    if (const auto text = profile_.GetString(kRoots, "Primary")) {
        remembered.primaryRoot = Decode(text->Units()).value_or(CString());
    }
    if (const auto text = profile_.GetString(kRoots, "Secondary")) {
        remembered.secondaryRoot = Decode(text->Units()).value_or(CString());
    }
    if (const auto text = profile_.GetString(kIgnore, "Names")) {
        // Names are separated by spaces, which Encode never leaves in a name. An empty list is
        // kept as such: the user removed every name.
        CStringList names;
        // One name that can't be decoded drops the stored list as a whole, and the default list
        // set above stays.
        bool intact = true;
        const std::u16string_view all = text->Units();
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = all.find(u' ', start);
            if (end == std::u16string_view::npos) {
                end = all.size();
            }
            // Doubled, leading or trailing spaces leave empty pieces, which are skipped.
            if (end > start) {
                const auto name = Decode(all.substr(start, end - start));
                intact = intact && name.has_value();
                if (name) {
                    names.push_back(*name);
                }
            }
            // After the last name this is one past the size, which ends the loop before find or
            // substr sees it.
            start = end + 1;
        }
        if (intact) {
            remembered.ignoreList = names;
        }
    }
    if (const auto text = profile_.GetString(kWindow, "Position")) {
        remembered.position = ParsePosition(*text);
    }
    // Only what SaveCompareContents writes turns it on; anything else leaves it off.
    if (const auto text = profile_.GetString(kCompare, "Contents")) {
        remembered.compareContents = *text == CString("true");
    }
    return remembered;
}

// The '/' separators stay readable in the stored roots.
bool Settings::SaveRoots(const CString& primaryRoot, const CString& secondaryRoot) const {
    // Both are written, whatever the first write says.
    const bool primary = profile_.WriteString(kRoots, "Primary", Encode(primaryRoot, "/"));
    const bool secondary = profile_.WriteString(kRoots, "Secondary", Encode(secondaryRoot, "/"));
    return primary && secondary;
}

bool Settings::SaveIgnoreList(const CStringList& ignoreList) const {
    CString encoded;
    for (const CString& name : ignoreList) {
        // No separator is kept, so a '/' in a name is written as "%2F". The names "a b" and "c"
        // are stored as "a%20b c".
        encoded += (encoded.IsEmpty() ? CString() : CString(" ")) + Encode(name, {});
    }
    return profile_.WriteString(kIgnore, "Names", encoded);
}

// Writes the "X Y" form that ParsePosition reads, with exactly one space.
bool Settings::SavePosition(const POINT& position) const {
    return profile_.WriteString(
        kWindow, "Position",
        CString::Format("%d %d", static_cast<int>(position.x), static_cast<int>(position.y)));
}

bool Settings::SaveCompareContents(bool compareContents) const {
    return profile_.WriteString(kCompare, "Contents", compareContents ? "true" : "false");
}

}  // namespace parvex
