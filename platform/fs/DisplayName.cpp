#include "platform/fs/DisplayName.h"

namespace parvex::fs {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte, for bytes 0x80..0xFF
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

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

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

// Characters that draw nothing, so that a name with one looks like the name without it, or
// that reorder or break the line: the default-ignorable code points of Unicode, except the
// variation selectors (see NeedsBase), and the line and paragraph separators.
bool DrawsNothingOrMovesText(char32_t c) {
    return c == 0x00AD                        // soft hyphen: drawn only where a line wraps
           || c == 0x034F                     // combining grapheme joiner
           || c == 0x061C                     // Arabic letter mark (bidi)
           || c == 0x115F || c == 0x1160      // Hangul fillers, blank
           || c == 0x17B4 || c == 0x17B5      // Khmer inherent vowels, not drawn
           || c == 0x180E                     // Mongolian vowel separator
           || (c >= 0x200B && c <= 0x200F)    // zero-width space, non-joiner, joiner; LRM, RLM
           || (c >= 0x2028 && c <= 0x202E)    // line, paragraph separators; bidi embeddings
           || (c >= 0x2060 && c <= 0x206F)    // word joiner, invisible operators, bidi isolates
           || c == 0x3164 || c == 0xFFA0      // Hangul fillers, blank
           || c == 0xFEFF                     // zero-width no-break space (byte order mark)
           || (c >= 0xFFF0 && c <= 0xFFF8)    // reserved as default-ignorable
           || (c >= 0x1BCA0 && c <= 0x1BCA3)  // shorthand format controls
           || (c >= 0x1D173 && c <= 0x1D17A)  // musical beam and phrase controls
           || (c >= 0xE0000 && c <= 0xE0FFF && !(c >= 0xE0100 && c <= 0xE01EF));  // tags
}

// Marks drawn on the character before them, whatever it is: the general combining marks and
// the variation selectors. With no character of their own name before them they would sit on
// a quote, a slash or an escape's last digit, where they are easily missed or misread. Marks of
// one script are left alone: telling them apart takes Unicode's tables, not carried here.
bool NeedsBase(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x180B && c <= 0x180D) || c == 0x180F ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

}  // namespace

bool VisiblePieces::Next(VisiblePiece& piece) {
    if (rest_.empty()) {
        return false;
    }
    char32_t c;
    std::size_t length = Utf8SequenceLength(rest_, c);
    if (length == 0) {
        c = static_cast<unsigned char>(rest_[0]);
        length = 1;
        piece.kind = VisiblePiece::Kind::Byte;
    } else if (c < 0x20 || c == 0x7F) {
        piece.kind = VisiblePiece::Kind::Control;
    } else if ((c >= 0x80 && c <= 0x9F) || DrawsNothingOrMovesText(c) ||
               (NeedsBase(c) && !afterBase_)) {
        piece.kind = VisiblePiece::Kind::CodePoint;
    } else {
        piece.kind = VisiblePiece::Kind::Text;
    }
    piece.value = c;
    piece.bytes = rest_.substr(0, length);
    rest_.remove_prefix(length);
    // After a slash a new name begins, and a mark there has none of its own to sit on.
    afterBase_ = piece.kind == VisiblePiece::Kind::Text && c != U'/';
    return true;
}

std::string CodePointEscape(char32_t codePoint) {
    std::string escape;
    if (codePoint < 0x10000) {
        AppendHex(escape, "\\u", codePoint, 4);
    } else {
        AppendHex(escape, "\\U", codePoint, 8);
    }
    return escape;
}

std::u16string NativeToVisible(std::string_view native) {
    std::u16string visible;
    visible.reserve(native.size());
    std::string escape;
    VisiblePieces pieces(native);
    for (VisiblePiece piece; pieces.Next(piece);) {
        escape.clear();
        switch (piece.kind) {
            case VisiblePiece::Kind::Text:
                if (piece.value == U'\\') {
                    escape = "\\\\";
                } else {
                    AppendUtf16(visible, piece.value);
                }
                break;
            case VisiblePiece::Kind::Control:
                if (piece.value == U'\n') {
                    escape = "\\n";
                } else if (piece.value == U'\t') {
                    escape = "\\t";
                } else if (piece.value == U'\r') {
                    escape = "\\r";
                } else {
                    AppendHex(escape, "\\x", piece.value, 2);
                }
                break;
            case VisiblePiece::Kind::Byte:
                AppendHex(escape, "\\x", piece.value, 2);
                break;
            case VisiblePiece::Kind::CodePoint:
                escape = CodePointEscape(piece.value);
                break;
        }
        visible.append(escape.begin(), escape.end());
    }
    return visible;
}

}  // namespace parvex::fs
