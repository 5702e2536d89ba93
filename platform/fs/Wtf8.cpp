/*
 * Converts names between UTF-16 units and WTF-8 bytes. Both directions make one pass and leave
 * ordinary characters to the shared UTF-8 helpers; the decoder tries LeadingSurrogate only where
 * Utf8SequenceLength finds no sequence.
 */
#include "platform/fs/Wtf8.h"

#include "platform/fs/DisplayName.h"

namespace parvex::fs {
namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

char32_t LeadingSurrogate(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // After ED, a second byte below A0 belongs to an ordinary character up to U+D7FF, so only A0
    // to BF can mean a surrogate.
    if (s.size() < 3 || byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF ||
        (byte(2) & 0xC0) != 0x80) {
        return 0;
    }
    // ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800.
    return 0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

std::string ToWtf8(std::wstring_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The mask keeps one 16-bit unit even where wchar_t is wider.
        const char32_t unit = static_cast<char32_t>(units[i]) & 0xFFFF;
        if (IsHighSurrogate(unit) && i + 1 < units.size() &&
            IsLowSurrogate(static_cast<char32_t>(units[i + 1]) & 0xFFFF)) {
            const char32_t low = static_cast<char32_t>(units[++i]) & 0xFFFF;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool FromWtf8(std::string_view bytes, std::wstring& units) {
    units.clear();
    units.reserve(bytes.size());
    bool afterHigh = false;  // the last unit was an unpaired high surrogate
    while (!bytes.empty()) {
        char32_t c;
        std::size_t length = Utf8SequenceLength(bytes, c);
        if (length == 0) {
            c = LeadingSurrogate(bytes);
            // A high and a low surrogate side by side are one character, written in 4 bytes.
            if (c == 0 || (afterHigh && IsLowSurrogate(c))) {
                return false;
            }
            length = 3;
        }
        // Any other character, a four-byte one included, clears the flag, so only directly
        // adjacent halves are refused.
        afterHigh = IsHighSurrogate(c);
        if (c >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
            units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<wchar_t>(c);
        }
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace parvex::fs
