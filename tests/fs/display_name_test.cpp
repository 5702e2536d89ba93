#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "platform/fs/DisplayName.h"

namespace parvex::fs {
namespace {

TEST(DisplayName, DecodesValidUtf8AsText) {
    EXPECT_EQ(NativeToDisplay("photo.jpg"), u"photo.jpg");
    EXPECT_EQ(NativeToDisplay("caf\xc3\xa9"), u"café");
    EXPECT_EQ(NativeToDisplay("\xf0\x9f\x93\xb7"), u"\U0001F4F7");  // outside the BMP
}

TEST(DisplayName, EscapesEveryInvalidByte) {
    struct Case {
        const char* name;
        std::string native;
        std::u16string display;
    };
    const Case cases[] = {
        {"latin-1", "caf\xe9", u"caf\xdce9"},
        {"lone continuation", "\x80", u"\xdc80"},
        {"overlong slash", "\xc0\xaf", u"\xdcc0\xdcaf"},
        {"encoded surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
        {"truncated sequence", "a\xe2\x82", u"a\xdce2\xdc82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NativeToDisplay(c.native), c.display);
        EXPECT_EQ(DisplayToNative(c.display), c.native);
    }
}

TEST(DisplayName, EveryByteStringRoundTrips) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string native(length(random), '\0');
        for (char& c : native) {
            // Lean towards the bytes that make or break UTF-8 sequences.
            const int b = byte(random);
            c = static_cast<char>(b < 128 ? 0x80 + b / 2 : b);
        }
        ASSERT_EQ(DisplayToNative(NativeToDisplay(native)), native);
    }
}

TEST(DisplayName, TypedLoneSurrogateCannotNameAFile) {
    EXPECT_EQ(DisplayToNative(u"a\xd800"
                              u"b"),
              "a\xef\xbf\xbd"
              "b");
}

}  // namespace
}  // namespace parvex::fs

namespace parvex::fs {
namespace {

// Reads a visible form back into bytes, for the escapes NativeToVisible writes; nullopt where
// it is not one of them. Reading back every name proves that no two names look alike.
std::optional<std::string> ReadVisible(std::u16string_view visible) {
    std::string native;
    const auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<char32_t> {
        if (at + digits > visible.size()) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            const char16_t d = visible[i];
            const int digit = d >= u'0' && d <= u'9'   ? d - u'0'
                              : d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                       : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    };
    for (std::size_t i = 0; i < visible.size();) {
        if (visible[i] != u'\\') {
            // Text is shown as it is: whole characters, never a lone surrogate.
            const std::size_t units = visible[i] >= 0xD800 && visible[i] <= 0xDBFF &&
                                              i + 1 < visible.size() && visible[i + 1] >= 0xDC00 &&
                                              visible[i + 1] <= 0xDFFF
                                          ? 2
                                          : 1;
            if (units == 1 && visible[i] >= 0xD800 && visible[i] <= 0xDFFF) {
                return std::nullopt;
            }
            native += DisplayToNative(visible.substr(i, units));
            i += units;
            continue;
        }
        if (i + 1 == visible.size()) {
            return std::nullopt;
        }
        const char16_t kind = visible[i + 1];
        std::size_t digits = 0;
        if (kind == u'\\' || kind == u'n' || kind == u't' || kind == u'r') {
            native += kind == u'\\' ? '\\' : kind == u'n' ? '\n' : kind == u't' ? '\t' : '\r';
        } else if (kind == u'x') {
            digits = 2;
        } else if (kind == u'u') {
            digits = 4;
        } else if (kind == u'U') {
            digits = 8;
        } else {
            return std::nullopt;
        }
        if (digits > 0) {
            const std::optional<char32_t> value = hex(i + 2, digits);
            if (!value) {
                return std::nullopt;
            }
            if (kind == u'x') {
                native += static_cast<char>(*value);
            } else {
                char16_t units[2];
                const bool pair = *value >= 0x10000;
                units[0] =
                    static_cast<char16_t>(pair ? 0xD800 + ((*value - 0x10000) >> 10) : *value);
                units[1] = static_cast<char16_t>(0xDC00 + (*value & 0x3FF));
                native += DisplayToNative(std::u16string_view(units, pair ? 2 : 1));
            }
        }
        i += 2 + digits;
    }
    return native;
}

TEST(VisibleName, EscapesByCharacterAndKeepsEveryPrintableOne) {
    const std::pair<std::string, std::u16string> cases[] = {
        // Printable characters of every plane are shown as they are, those whose second UTF-16
        // unit lies in U+DC80..U+DCFF (where NativeToDisplay puts escaped bytes) too.
        {"caf\xc3\xa9.txt", u"caf\u00e9.txt"},
        {"\xe6\x97\xa5\xe6\x9c\xac", u"\u65e5\u672c"},
        {"\xf0\x9f\x93\x81 album", u"\U0001F4C1 album"},
        {"\xf0\x9f\x83\x81 album", u"\U0001F0C1 album"},
        {"\xf0\x9f\x93\xb7 beach.jpg", u"\U0001F4F7 beach.jpg"},
        {"\xf0\xa0\x82\x89", u"\U00020089"},  // plane 2 ideograph
        {"\xf0\xb0\x80\x80", u"\U00030000"},  // plane 3 ideograph
        {"\xf3\xb0\x83\x81", u"\U000F00C1"},  // private use, plane 15
        {"\xf4\x8f\xbf\xbd", u"\U0010FFFD"},  // private use, plane 16
        // Marks and variation selectors on a base stay; with no base of their name they are
        // escaped, at the start, after a slash or after an escape.
        {"e\xcc\x81\xcc\xa3", u"e\u0301\u0323"},
        {"\xe2\x9d\xa4\xef\xb8\x8f love", u"\u2764\uFE0F love"},
        {"\xe8\x91\x9b\xf3\xa0\x84\x80", u"\u845B\U000E0100"},  // ideographic variation
        {"\xcc\x81x", u"\\u0301x"},
        {"a/\xcc\x81x", u"a/\\u0301x"},
        {"\xe9\xcc\x81", u"\\xE9\\u0301"},
        {"\n\xef\xb8\x8f", u"\\n\\uFE0F"},
        // Bytes that are not UTF-8, next to valid 4-byte sequences and cut-off ones.
        {"caf\xe9.txt", u"caf\\xE9.txt"},
        {"caf\xe8.txt", u"caf\\xE8.txt"},
        {"\xc1\xf0\x9f\x93\x81", u"\\xC1\U0001F4C1"},
        {"\xf0\x9f\x93\x81\xc1", u"\U0001F4C1\\xC1"},
        {"\xf0\x9f\x93\xf0\x9f\x93\x81", u"\\xF0\\x9F\\x93\U0001F4C1"},
        {"\xf0\x9f\x93 album", u"\\xF0\\x9F\\x93 album"},
        {"\xed\xb0\x80", u"\\xED\\xB0\\x80"},  // an encoded lone surrogate
        {"\xed\xb2\x80\xed\xb3\xbf", u"\\xED\\xB2\\x80\\xED\\xB3\\xBF"},  // U+DC80, U+DCFF
        {"\x80\xff", u"\\x80\\xFF"},
        // Controls, apart from the bytes: \x below 0x80, \u for C1.
        {"new\nline", u"new\\nline"},
        {"tab\there\r", u"tab\\there\\r"},
        {"bell\x07\x7f", u"bell\\x07\\x7F"},
        {"c1\xc2\x85", u"c1\\u0085"},
        {"c1\x85", u"c1\\x85"},
        // What reorders or breaks the line, or draws nothing.
        {"evil\xe2\x80\xaegpj.exe", u"evil\\u202Egpj.exe"},
        {"\xe2\x81\xa6x\xe2\x81\xa9", u"\\u2066x\\u2069"},
        {"\xd8\x9c", u"\\u061C"},
        {"para\xe2\x80\xa9", u"para\\u2029"},
        {"a\xe2\x80\x8b"
         "b",
         u"a\\u200Bb"},
        {"a\xe2\x80\x8d"
         "b",
         u"a\\u200Db"},
        {"a\xc2\xad"
         "b",
         u"a\\u00ADb"},
        {"\xe2\x81\xa0\xef\xbb\xbf", u"\\u2060\\uFEFF"},
        {"\xe3\x85\xa4", u"\\u3164"},            // a blank Hangul filler
        {"a\xf3\xa0\x81\x81", u"a\\U000E0041"},  // a tag
        {"\xf0\x9d\x85\xb3", u"\\U0001D173"},    // a musical format control
        // A backslash is doubled, so that text never reads as an escape.
        {"back\\slash", u"back\\\\slash"},
        {"\\u202E\\xE9", u"\\\\u202E\\\\xE9"},
    };
    std::set<std::u16string> seen;
    for (const auto& [native, visible] : cases) {
        SCOPED_TRACE(testing::PrintToString(native));
        EXPECT_EQ(NativeToVisible(native), visible);
        EXPECT_EQ(ReadVisible(visible), native);
        EXPECT_EQ(DisplayToNative(NativeToDisplay(native)), native);
        EXPECT_TRUE(seen.insert(visible).second);
    }
}

// No character from U+0080 on is written with \x, which stands for a byte: not even one
// outside the BMP whose second UTF-16 unit looks like an escaped byte.
TEST(VisibleName, NoCharacterIsShownAsBytes) {
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::u16string text;
        if (c >= 0x10000) {
            text = {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
        } else {
            text = {char16_t(c)};
        }
        const std::u16string visible = NativeToVisible(DisplayToNative(text));
        if (visible != text && visible != u"\\\\" && !visible.starts_with(u"\\u") &&
            !visible.starts_with(u"\\U")) {
            FAIL() << "U+" << std::hex << unsigned(c);
        }
    }
}

TEST(VisibleName, EveryByteStringReadsBackFromWhatIsShown) {
    // Pieces that make, break and border UTF-8 sequences and escapes.
    const std::string pieces[] = {
        // text, and what spells an escape
        "a",
        "x",
        "u",
        "/",
        "\\",
        // controls
        "\n",
        "\x01",
        "\x7f",
        "\xc2\x85",
        // a mark, a variation selector, bidi, zero-width
        "\xcc\x81",
        "\xef\xb8\x8f",
        "\xe2\x80\xae",
        "\xe2\x80\x8b",
        // outside the BMP
        "\xf0\x9f\x93\x81",
        "\xf0\x9f\x83\x81",
        "\xf3\xa0\x81\x81",
        // not UTF-8
        "\xed\xb0\x80",
        "\xf0\x9f\x93",
        "\xf0",
        "\xc1",
        "\x80",
        "\xdc",
        "\xff",
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces)), length(0, 8);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string native;
        for (std::size_t n = length(random); n > 0; --n) {
            const std::size_t p = piece(random);
            native += p < std::size(pieces) ? pieces[p] : std::string(1, char(byte(random)));
        }
        ASSERT_EQ(DisplayToNative(NativeToDisplay(native)), native);
        ASSERT_EQ(ReadVisible(NativeToVisible(native)), native) << testing::PrintToString(native);
    }
}

}  // namespace
}  // namespace parvex::fs
