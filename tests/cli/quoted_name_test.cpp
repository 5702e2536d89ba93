// How parvex-diff shows a path in a message: quoted, on one line, every two paths different.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "cli/QuotedName.h"

namespace parvex::cli {
namespace {

TEST(QuotedName, PlainWhenItCanEscapesWhenItMust) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/home/ann/docs", "'/home/ann/docs'"},
        {"a b\\c", "'a b\\c'"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "'caf\xc3\xa9 \xe6\x97\xa5'"},  // UTF-8 stays as it is
        {"", "''"},
        {"a\nb", "$'a\\nb'"},
        {"tab\there\r", "$'tab\\there\\r'"},
        {"it's", "$'it\\'s'"},
        {"a\\b\n", "$'a\\\\b\\n'"},
        {"caf\xe9", "$'caf\\351'"},              // Latin-1, not UTF-8
        {"\x1b[31mred", "$'\\033[31mred'"},      // a terminal escape is not sent as one
        {"x\xc2\x85y", "$'x\\u0085y'"},          // a C1 control in UTF-8: one character
        {"\xe2\x82", "$'\\342\\202'"},           // a cut-off sequence
        {"\xc0\xaf", "$'\\300\\257'"},           // an overlong '/'
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},  // a surrogate
        {std::string("nul\0", 4), "$'nul\\000'"},
        // Emoji and other characters outside the BMP are text like any other.
        {"\xf0\x9f\x93\x81 album", "'\xf0\x9f\x93\x81 album'"},
        {"\xf0\xa0\x82\x89\n", "$'\xf0\xa0\x82\x89\\n'"},
        {"\xf0\x9f\x93\xc1", "$'\\360\\237\\223\\301'"},  // cut off, then a byte
        {"\xc1\xf0\x9f\x83\x81", "$'\\301\xf0\x9f\x83\x81'"},
        // What the window too shows as a code point: it reorders the line or draws nothing.
        {"evil\xe2\x80\xaegpj.exe", "$'evil\\u202Egpj.exe'"},
        {"a\xe2\x80\x8b"
         "b",
         "$'a\\u200Bb'"},
        {"\xef\xbb\xbf"
         "Ab",
         "$'\\uFEFFAb'"},                          // four digits always: bash reads no further
        {"a\xf3\xa0\x81\x81", "$'a\\U000E0041'"},  // a tag, outside the BMP
        {"\xcc\x81x", "$'\\u0301x'"},              // a mark with nothing to sit on
        {"e\xcc\x81", "'e\xcc\x81'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedName(c.path), c.shown) << testing::PrintToString(c.path);
    }
}

// Reads a quoted path back as bash reads $'...', for the escapes QuotedName writes; nullopt
// where it is not one of them. Reading back every path proves that no two look alike.
std::optional<std::string> ReadQuoted(std::string_view quoted) {
    if (quoted.size() >= 2 && quoted.front() == '\'' && quoted.back() == '\'') {
        quoted = quoted.substr(1, quoted.size() - 2);
        return quoted.find('\'') == std::string_view::npos ? std::optional(std::string(quoted))
                                                           : std::nullopt;
    }
    if (!quoted.starts_with("$'") || !quoted.ends_with('\'') || quoted.size() < 3) {
        return std::nullopt;
    }
    quoted = quoted.substr(2, quoted.size() - 3);
    std::string path;
    const auto number = [&](std::size_t at, std::size_t digits,
                            int base) -> std::optional<char32_t> {
        if (at + digits > quoted.size()) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            const char d = quoted[i];
            const int digit = d >= '0' && d <= '9'   ? d - '0'
                              : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                     : 99;
            if (digit >= base) {
                return std::nullopt;
            }
            value = value * base + static_cast<char32_t>(digit);
        }
        return value;
    };
    for (std::size_t i = 0; i < quoted.size();) {
        if (quoted[i] == '\'') {
            return std::nullopt;  // a bare quote would end the word
        }
        if (quoted[i] != '\\') {
            path += quoted[i++];
            continue;
        }
        if (i + 1 == quoted.size()) {
            return std::nullopt;
        }
        const char kind = quoted[i + 1];
        if (kind == '\\' || kind == '\'' || kind == 'n' || kind == 't' || kind == 'r') {
            path += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind == 'r' ? '\r' : kind;
            i += 2;
        } else if (kind >= '0' && kind <= '3') {
            const std::optional<char32_t> byte = number(i + 1, 3, 8);
            if (!byte) {
                return std::nullopt;
            }
            path += static_cast<char>(*byte);
            i += 4;
        } else if (kind == 'u' || kind == 'U') {
            const std::size_t digits = kind == 'u' ? 4 : 8;
            const std::optional<char32_t> c = number(i + 2, digits, 16);
            if (!c || *c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) {
                return std::nullopt;
            }
            // UTF-8, as bash writes \u in a UTF-8 locale.
            if (*c < 0x80) {
                path += static_cast<char>(*c);
            } else if (*c < 0x800) {
                path += static_cast<char>(0xC0 | (*c >> 6));
                path += static_cast<char>(0x80 | (*c & 0x3F));
            } else if (*c < 0x10000) {
                path += static_cast<char>(0xE0 | (*c >> 12));
                path += static_cast<char>(0x80 | ((*c >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (*c & 0x3F));
            } else {
                path += static_cast<char>(0xF0 | (*c >> 18));
                path += static_cast<char>(0x80 | ((*c >> 12) & 0x3F));
                path += static_cast<char>(0x80 | ((*c >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (*c & 0x3F));
            }
            i += 2 + digits;
        } else {
            return std::nullopt;
        }
    }
    return path;
}

TEST(QuotedName, EveryPathReadsBackFromWhatIsShown) {
    // Pieces that make, break and border UTF-8 sequences, quotes and escapes.
    const std::string pieces[] = {
        // text, and what spells an escape
        "a",
        "7",
        "u",
        "/",
        "'",
        "\\",
        // controls
        "\n",
        "\x01",
        "\x7f",
        "\xc2\x85",
        // a mark, bidi, zero-width
        "\xcc\x81",
        "\xe2\x80\xae",
        "\xef\xbb\xbf",
        // outside the BMP
        "\xf0\x9f\x93\x81",
        "\xf3\xa0\x81\x81",
        // not UTF-8
        "\xed\xb0\x80",
        "\xf0\x9f\x93",
        "\xc1",
        "\x80",
        "\xff",
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces)), length(0, 8);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string path;
        for (std::size_t n = length(random); n > 0; --n) {
            const std::size_t p = piece(random);
            path += p < std::size(pieces) ? pieces[p] : std::string(1, char(byte(random)));
        }
        const std::string quoted = QuotedName(path);
        // No control reaches the terminal, so the message stays on one line.
        ASSERT_TRUE(std::none_of(quoted.begin(), quoted.end(), [](unsigned char b) {
            return b < 0x20 || b == 0x7f;
        })) << quoted;
        ASSERT_EQ(ReadQuoted(quoted), path) << quoted;
    }
}

}  // namespace
}  // namespace parvex::cli
