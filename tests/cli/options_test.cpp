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
    EXPECT_EQ(options->ignoreList, (std::vector<std::string>{"Thumbs.db", "x"}));
}

TEST(ParseDiffOptions, SingleDashIsAFolderName) {
    std::string error;
    const auto options = ParseDiffOptions({"-", "b", "-0"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->primaryRoot, "-");
    EXPECT_TRUE(options->nulTerminated);
}

}  // namespace
}  // namespace parvex::cli
