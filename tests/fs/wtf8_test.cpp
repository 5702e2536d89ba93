#include "platform/fs/Wtf8.h"

#include <gtest/gtest.h>

namespace parvex::fs {
namespace {

// UTF-16 units as Windows gives them, and their bytes: well-formed text is plain UTF-8, an
// unpaired surrogate its own three bytes.
TEST(Wtf8, NamesBecomeBytesAndBackUnchanged) {
    struct Case {
        std::wstring units;
        std::string bytes;
    };
    const Case cases[] = {
        {L"", ""},
        {L"plain.txt", "plain.txt"},
        {L"caf\u00E9", "caf\xC3\xA9"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},  // U+1F600, a pair
        {{L'a', wchar_t(0xD800), L'b'},
         "a\xED\xA0\x80"
         "b"},                                                             // lone high
        {{L'a', wchar_t(0xDC00)}, "a\xED\xB0\x80"},                        // lone low
        {{wchar_t(0xDC00), wchar_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},  // low, then high
        {{wchar_t(0xD800), wchar_t(0xD800), wchar_t(0xDC00)},
         "\xED\xA0\x80\xF0\x90\x80\x80"},  // a lone high, then a pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWtf8(c.units), c.bytes) << testing::PrintToString(c.bytes);
        std::wstring back;
        EXPECT_TRUE(FromWtf8(c.bytes, back)) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(back == c.units) << testing::PrintToString(c.bytes);
    }
}

// Bytes no name gives: refused, so they never name some other file.
TEST(Wtf8, BytesThatAreNotWtf8AreRefused) {
    for (const std::string bytes : {"caf\xE9", "\xC0\xAF", "\xED\xA0\x80\xED\xB0\x80", "\xF8\x88",
                                    "\xE2\x82", "\xF4\x90\x80\x80"}) {
        std::wstring units;
        EXPECT_FALSE(FromWtf8(bytes, units)) << testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace parvex::fs
