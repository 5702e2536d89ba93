/*
 * Pins down how ParseDiffOptions separates options from folder names, which values it accepts and
 * what it reports on bad input. Each case passes an argument list without the program's name and
 * checks the parsed result or the error text.
 */
#include <gtest/gtest.h>

#include "cli/DiffOptions.h"

namespace parvex::cli {
namespace {

TEST(ParseDiffOptions, RootsAreTakenAsGivenAfterDoubleDash) {
    std::string error;
    const auto options = ParseDiffOptions({"-i", "x", "--", "-odd", " spaced/ "}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->primaryRoot, "-odd");
    EXPECT_EQ(options->secondaryRoot, " spaced/ ");
    // The default entry stays in the list, ahead of the name added with -i.
    EXPECT_EQ(options->ignoreList, (std::vector<std::string>{"Thumbs.db", "x"}));
}

TEST(ParseDiffOptions, ContentsAreComparedOnlyWhenAsked) {
    std::string error;
    EXPECT_FALSE(ParseDiffOptions({"p", "s"}, error)->compareContents);
    const auto asked = ParseDiffOptions({"--content", "p", "s"}, error);
    ASSERT_TRUE(asked) << error;
    EXPECT_TRUE(asked->compareContents);
    EXPECT_EQ(asked->primaryRoot, "p");
    // After "--" it is a folder's name like any other.
    const auto named = ParseDiffOptions({"--", "--content", "s"}, error);
    ASSERT_TRUE(named) << error;
    EXPECT_FALSE(named->compareContents);
    EXPECT_EQ(named->primaryRoot, "--content");
}

TEST(ParseDiffOptions, ThreadsTakeANumber) {
    std::string error;
    // Without the option `threads` stays unset, which is distinct from the explicit 0 below.
    EXPECT_FALSE(ParseDiffOptions({"p", "s"}, error)->threads);
    EXPECT_EQ(ParseDiffOptions({"--threads", "0", "p", "s"}, error)->threads, 0u);
    EXPECT_EQ(ParseDiffOptions({"p", "--threads", "16", "s"}, error)->threads, 16u);
    // 4097 lies just past the upper limit, and "8k" shows that a number followed by other
    // characters is refused as a whole.
    for (const char* bad : {"", "x", "-1", "8k", "4097"}) {
        EXPECT_FALSE(ParseDiffOptions({"--threads", bad, "p", "s"}, error)) << bad;
        EXPECT_EQ(error, "option --threads needs a NUMBER from 0 to 4096");
    }
    // As the last argument, the option has no value left to take.
    EXPECT_FALSE(ParseDiffOptions({"p", "s", "--threads"}, error));
}

TEST(ParseDiffOptions, SingleDashIsAFolderName) {
    std::string error;
    // A lone dash counts as a root, while "-0" is still read as an option after both roots.
    const auto options = ParseDiffOptions({"-", "b", "-0"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->primaryRoot, "-");
    EXPECT_TRUE(options->nulTerminated);
}

}  // namespace
}  // namespace parvex::cli
