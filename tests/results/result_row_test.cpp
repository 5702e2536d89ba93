// What a row shows for each kind of difference, and what Copy and Explore make of a row,
// without a window.

#include <gtest/gtest.h>

#include "results/ResultRow.h"

namespace parvex {
namespace {

TEST(ResultRow, EachDifferenceGetsItsSideAndMessage) {
    struct Case {
        Difference difference;
        RowSide side;
        const char* message;
    };
    const Case cases[] = {
        {{Side::Primary, DifferenceKind::MissingFile, 0, "a.txt"}, kPrimarySide, "!! File missing"},
        {{Side::Primary, DifferenceKind::SizeDiffers, 0, "a.txt"},
         kPrimarySide,
         "!! Exists, different size"},
        {{Side::Primary, DifferenceKind::MissingFolder, 12, "d"},
         kPrimarySide,
         "!! Folder missing (contains 12 items)"},
        {{Side::Secondary, DifferenceKind::MissingFile, 0, "b"}, kSecondarySide, "!! File missing"},
        // One file or none: still the plural, as the message has always read.
        {{Side::Secondary, DifferenceKind::MissingFolder, 1, "e"},
         kSecondarySide,
         "!! Folder missing (contains 1 items)"},
        {{Side::Secondary, DifferenceKind::MissingFolder, 0, "e"},
         kSecondarySide,
         "!! Folder missing (contains 0 items)"},
        // Counts beyond 32 bits are shown whole.
        {{Side::Primary, DifferenceKind::MissingFolder, 5000000000ull, "big"},
         kPrimarySide,
         "!! Folder missing (contains 5000000000 items)"},
    };
    for (const Case& c : cases) {
        const ResultRow row = MakeResultRow(c.difference);
        EXPECT_EQ(row.side, c.side) << c.message;
        EXPECT_EQ(row.message, c.message);
        EXPECT_EQ(row.path, c.difference.path);
        EXPECT_EQ(PathColumn(row.side), static_cast<int>(c.side));
        EXPECT_EQ(MessageColumn(row.side), 1 - static_cast<int>(c.side));
    }
}

TEST(ResultRow, AnyNonZeroItemDataIsTheSecondarySide) {
    EXPECT_EQ(SideOfRow(0), kPrimarySide);
    EXPECT_EQ(SideOfRow(1), kSecondarySide);
    EXPECT_EQ(SideOfRow(-7), kSecondarySide);
}

TEST(ResultRow, CopyGoesFromTheRowsSideToTheOther) {
    struct Case {
        const char* name;
        RowSide side;
        const char* message;
        const char* primary;
        const char* secondary;
        CopyPlan expected;
    };
    const Case cases[] = {
        {"missing on Secondary",
         kPrimarySide,
         "!! File missing",
         "/p",
         "/s",
         {"/p/sub/a", "/s/sub/a", true, true, CopyMode::CreateOnly}},
        {"only on Secondary",
         kSecondarySide,
         "!! Folder missing (contains 3 items)",
         "/p",
         "/s",
         {"/s/sub/a", "/p/sub/a", true, true, CopyMode::CreateOnly}},
        {"a file of another size is replaced",
         kPrimarySide,
         "!! Exists, different size",
         "/p",
         "/s",
         {"/p/sub/a", "/s/sub/a", true, true, CopyMode::Replace}},
        {"roots are not normalised",
         kPrimarySide,
         "!! File missing",
         "/",
         "/s//",
         {"//sub/a", "/s///sub/a", true, true, CopyMode::CreateOnly}},
        {"an empty root names no folder",
         kSecondarySide,
         "!! File missing",
         "",
         "/s",
         {"/s/sub/a", "/sub/a", true, false, CopyMode::CreateOnly}},
    };
    for (const Case& c : cases) {
        const CopyPlan plan = PlanCopy(c.side, c.message, c.primary, c.secondary, "sub/a");
        EXPECT_EQ(plan.source, c.expected.source) << c.name;
        EXPECT_EQ(plan.destination, c.expected.destination) << c.name;
        EXPECT_EQ(plan.sourceNamed, c.expected.sourceNamed) << c.name;
        EXPECT_EQ(plan.destinationNamed, c.expected.destinationNamed) << c.name;
        EXPECT_EQ(plan.mode, c.expected.mode) << c.name;
    }
}

TEST(ResultRow, ExploreOpensTheOtherSideFirstThenItsOwn) {
    struct Case {
        RowSide side;
        const char* primary;
        const char* secondary;
        const char* path;
        std::array<std::string, 2> folders;
    };
    const Case cases[] = {
        {kPrimarySide, "/P", "/S", "a.txt", {"/S", "/P"}},
        {kSecondarySide, "/P", "/S", "sub/deep/x.jpg", {"/P/sub/deep", "/S/sub/deep"}},
        // A root ending in the separator: the root itself, or a doubled separator.
        {kSecondarySide, "/", "/S", "a.txt", {"/", "/S"}},
        {kSecondarySide, "/", "/S", "sub/a.txt", {"//sub", "/S/sub"}},
        // An empty root gives an empty folder, passed on as it is.
        {kPrimarySide, "", "/S", "a.txt", {"/S", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExploreFolders(c.side, c.primary, c.secondary, c.path), c.folders) << c.path;
    }
}

}  // namespace
}  // namespace parvex
