#include <gtest/gtest.h>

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

TEST(VisibleName, DifferentNamesLookDifferentOnOneLine) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"caf\xc3\xa9.txt", u"caf\u00e9.txt"},  // valid UTF-8 is shown as it is
        {"caf\xe9.txt", u"caf\\xE9.txt"},
        {"caf\xe8.txt", u"caf\\xE8.txt"},
        {"new\nline", u"new\\nline"},
        {"tab\there\r", u"tab\\there\\r"},
        {"bell\x07", u"bell\\x07"},
        {"back\\slash", u"back\\\\slash"},
        {"c1\xc2\x85", u"c1\\u0085"},  // not the same as the byte 0x85 alone
        {"c1\x85", u"c1\\x85"},
        {"evil\xe2\x80\xaegpj.exe", u"evil\\u202Egpj.exe"},
        {"para\xe2\x80\xa9", u"para\\u2029"},
    };
    std::set<std::u16string> seen;
    for (const auto& [native, visible] : cases) {
        EXPECT_EQ(NativeToVisible(native), visible) << native;
        EXPECT_TRUE(seen.insert(NativeToVisible(native)).second) << native;
    }
}

}  // namespace
}  // namespace parvex::fs
