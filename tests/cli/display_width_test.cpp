// The progress line is cut by the columns characters take, never inside a character.

#include <gtest/gtest.h>

#include "cli/DisplayWidth.h"

namespace parvex::cli {
namespace {

TEST(DisplayWidth, CountsColumnsNotBytes) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {"photos/2024", 11},
        {"caf\xc3\xa9", 4},               // é: two bytes, one column
        {"cafe\xcc\x81", 4},              // e + combining acute: one column
        {"\xe5\x86\x99\xe7\x9c\x9f", 4},  // 写真: two wide characters
        {"\xf0\x9f\x93\x81 album", 8},    // 📁: a wide emoji
        {"bad\xff", 4},                   // a stray byte counts as one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
    }
}

TEST(DisplayWidth, TailsAreCutBetweenCharacters) {
    struct Case {
        const char* text;
        std::size_t columns;
        const char* tail;
    };
    const Case cases[] = {
        {"photos/2024", 4, "2024"},
        {"/\xe5\x86\x99\xe7\x9c\x9f", 3, "\xe7\x9c\x9f"},  // a wide character never half-shown
        {"/\xe5\x86\x99\xe7\x9c\x9f", 4, "\xe5\x86\x99\xe7\x9c\x9f"},
        {"x/cafe\xcc\x81", 0, ""},           // a mark alone is never left
        {"x/cafe\xcc\x81", 1, "e\xcc\x81"},  // the mark stays with its letter
        {"x/cafe\xcc\x81", 2, "fe\xcc\x81"},
        {"\xf0\x9f\x93\x81 album", 6, " album"},
        {"short", 80, "short"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TailOfWidth(c.text, c.columns), c.tail) << c.text << " in " << c.columns;
    }
}

}  // namespace
}  // namespace parvex::cli
