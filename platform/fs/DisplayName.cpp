#include "platform/fs/DisplayName.h"

namespace parvex::fs {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte, for bytes 0x80..0xFF
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::u16string NativeToDisplay(std::string_view native) {
    std::u16string out;
    out.reserve(native.size());
    while (!native.empty()) {
        char32_t c;
        std::size_t length = Utf8SequenceLength(native, c);
        if (length == 0) {
            // Bytes below 0x80 are always valid, so an invalid one is in 0x80..0xFF.
            c = kEscapeBase + static_cast<unsigned char>(native[0]);
            length = 1;
        }
        AppendUtf16(out, c);
        native.remove_prefix(length);
    }
    return out;
}

std::string DisplayToNative(std::u16string_view display) {
    std::string out;
    out.reserve(display.size());
    for (std::size_t i = 0; i < display.size(); ++i) {
        const char16_t unit = display[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < display.size() &&
            display[i + 1] >= 0xDC00 && display[i + 1] <= 0xDFFF) {
            AppendUtf8(out,
                       0x10000 + ((char32_t(unit) - 0xD800) << 10) + (display[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(unit - kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

namespace {

void AppendHex(std::u16string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char* c = prefix; *c; ++c) {
        out += static_cast<char16_t>(*c);
    }
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += static_cast<char16_t>(kDigits[(value >> shift) & 0xF]);
    }
}

bool ReordersOrBreaksLines(char16_t c) {
    return c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::u16string NativeToVisible(std::string_view native) {
    const std::u16string display = NativeToDisplay(native);
    std::u16string visible;
    visible.reserve(display.size());
    for (const char16_t c : display) {
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            AppendHex(visible, "\\x", c - kEscapeBase, 2);
        } else if (c == u'\\') {
            visible += u"\\\\";
        } else if (c == u'\n') {
            visible += u"\\n";
        } else if (c == u'\t') {
            visible += u"\\t";
        } else if (c == u'\r') {
            visible += u"\\r";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(visible, "\\x", c, 2);
        } else if ((c >= 0x80 && c <= 0x9F) || ReordersOrBreaksLines(c)) {
            // C1 controls as \u: \xHH above 0x7F always stands for a byte that is not UTF-8.
            AppendHex(visible, "\\u", c, 4);
        } else {
            visible += c;
        }
    }
    return visible;
}

}  // namespace parvex::fs
