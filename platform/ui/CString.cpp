/*
 * Converts text between UTF-8 and the UTF-16 units a CString holds, and cuts, searches and formats
 * it. Malformed input becomes U+FFFD instead of failing, so a round trip can lose the original.
 * Positions count units, so a cut can split a surrogate pair.
 */
#include "platform/ui/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/fs/DisplayName.h"

namespace parvex {

std::u16string CString::FromUtf8Units(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t codePoint = 0;
        std::size_t length = fs::Utf8SequenceLength(utf8, codePoint);
        if (length == 0) {
            codePoint = U'\uFFFD';
            // Skipping a single byte keeps the loop moving and lets decoding resume at the next
            // one: 'a', FF, 'b' becomes three units.
            length = 1;
        }
        fs::AppendUtf16(units, codePoint);
        utf8.remove_prefix(length);
    }
    return units;
}

CString CString::FromUtf8(std::string_view utf8) {
    return CString(FromUtf8Units(utf8));
}

std::string CString::ToUtf8() const {
    std::string utf8;
    utf8.reserve(units_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) {
        char32_t c = units_[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units_.size() && units_[i + 1] >= 0xDC00 &&
            units_[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units_[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = U'\uFFFD';
        }
        fs::AppendUtf8(utf8, c);
    }
    return utf8;
}

// A negative count gives an empty string; one past the end gives the whole text.
CString CString::Left(int count) const {
    return CString(units_.substr(0, static_cast<std::size_t>(std::max(count, 0))));
}

CString CString::Mid(int first) const {
    const auto start = static_cast<std::size_t>(std::max(first, 0));
    // substr throws when the start lies beyond the end, so that case is answered here.
    return start >= units_.size() ? CString() : CString(units_.substr(start));
}

int CString::Find(char16_t unit, int start) const {
    const std::size_t at = units_.find(unit, static_cast<std::size_t>(std::max(start, 0)));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CString CString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The measuring call uses up `arguments`, so the writing call needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // vsnprintf also writes a NUL: three characters need four bytes, trimmed back to three below.
    // A failed measurement counts as length 0 and yields an empty string.
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(utf8.data(), utf8.size(), format, again);
    va_end(again);
    utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
    return FromUtf8(utf8);
}

}  // namespace parvex
