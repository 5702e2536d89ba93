// What a row shows for each kind of difference, and what Copy and Explore make of a row,
// without a window.

#include <gtest/gtest.h>

#include "results/CopyReport.h"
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
        {{Side::Primary, DifferenceKind::ContentDiffers, 0, "a.txt"},
         kPrimarySide,
         "!! Exists, different content"},
        {{Side::Primary, DifferenceKind::MissingFolder, 12, "d"},
         kPrimarySide,
         "!! Folder missing (contains 12 items)"},
        {{Side::Secondary, DifferenceKind::MissingFile, 0, "b"}, kSecondarySide, "!! File missing"},
        // One file or none: the message keeps its plural.
        {{Side::Secondary, DifferenceKind::MissingFolder, 1, "e"},
         kSecondarySide,
         "!! Folder missing (contains 1 items)"},
        {{Side::Secondary, DifferenceKind::MissingFolder, 0, "e"},
         kSecondarySide,
         "!! Folder missing (contains 0 items)"},
        {{Side::Primary, DifferenceKind::FileFacingFolder, 0, "x"},
         kPrimarySide,
         "!! Exists, a folder on the other side"},
        {{Side::Primary, DifferenceKind::FolderFacingFile, 0, "x"},
         kPrimarySide,
         "!! Exists, a file on the other side"},
        // Counts beyond 32 bits are shown whole.
        {{Side::Primary, DifferenceKind::MissingFolder, 5000000000ull, "big"},
         kPrimarySide,
         "!! Folder missing (contains 5000000000 items)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SideOf(c.difference), c.side) << c.message;
        EXPECT_EQ(DifferenceMessage(c.difference), c.message);
        EXPECT_EQ(PathColumn(c.side), static_cast<int>(c.side));
        EXPECT_EQ(MessageColumn(c.side), 1 - static_cast<int>(c.side));
    }
}

TEST(ResultRow, AnyNonZeroItemDataIsTheSecondarySide) {
    EXPECT_EQ(SideOfRow(0), kPrimarySide);
    EXPECT_EQ(SideOfRow(1), kSecondarySide);
    EXPECT_EQ(SideOfRow(-7), kSecondarySide);
}

// Copy decides from the difference itself: direction, what may be replaced, and the size
// the destination must still have.
TEST(ResultRow, CopyGoesFromTheRowsSideToTheOther) {
    struct Case {
        const char* name;
        Difference difference;
        const char* primary;
        const char* secondary;
        CopyRequest expected;
    };
    const Difference missingFile{Side::Primary, DifferenceKind::MissingFile, 0, "sub/a"};
    const Case cases[] = {
        {"missing on Secondary", missingFile, "/p", "/s", {"/p", "/s", "sub/a"}},
        {"a folder only on Secondary",
         {Side::Secondary, DifferenceKind::MissingFolder, 3, "sub/a"},
         "/p",
         "/s",
         {"/s", "/p", "sub/a", true}},
        {"a file of another size is replaced while it has the size seen",
         {Side::Primary, DifferenceKind::SizeDiffers, 0, "sub/a", 10, 7},
         "/p",
         "/s",
         {"/p", "/s", "sub/a", false, CopyMode::Replace, 7}},
        {"a file of other content is replaced as one of another size",
         {Side::Primary, DifferenceKind::ContentDiffers, 0, "sub/a", 9, 9},
         "/p",
         "/s",
         {"/p", "/s", "sub/a", false, CopyMode::Replace, 9}},
        {"roots are not normalised", missingFile, "/", "/s//", {"/", "/s//", "sub/a"}},
    };
    for (const Case& c : cases) {
        const std::optional<CopyRequest> request = PlanCopy(c.difference, c.primary, c.secondary);
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->sourceRoot, c.expected.sourceRoot) << c.name;
        EXPECT_EQ(request->destinationRoot, c.expected.destinationRoot) << c.name;
        EXPECT_EQ(request->path, c.expected.path) << c.name;
        EXPECT_EQ(request->folder, c.expected.folder) << c.name;
        EXPECT_EQ(request->mode, c.expected.mode) << c.name;
        EXPECT_EQ(request->replacedSize, c.expected.replacedSize) << c.name;
    }
    // An empty root would join into the file system's own root: no copy at all.
    EXPECT_FALSE(PlanCopy(missingFile, "", "/s"));
    EXPECT_FALSE(PlanCopy(missingFile, "/p", ""));
}

// A file never replaces a folder, nor the reverse; an empty root names no folder. Everything
// else goes ahead.
TEST(ResultRow, CopyRefusesAFileFacingAFolderAndEmptyRoots) {
    struct Case {
        Difference difference;
        const char* primary;
        const char* message;  // empty: no refusal
    };
    const Case cases[] = {
        {{Side::Primary, DifferenceKind::FileFacingFolder, 0, "x"},
         "/p",
         "File copy failed\n'x': a folder has this name on the other side, and a file never "
         "replaces a folder"},
        {{Side::Primary, DifferenceKind::FolderFacingFile, 0, "d"},
         "/p",
         "Folder copy failed\n'd': a file has this name on the other side, and a folder never "
         "replaces a file"},
        {{Side::Primary, DifferenceKind::MissingFolder, 2, "d"},
         "",
         "Folder copy failed\nOne of the compared roots is empty."},
        {{Side::Secondary, DifferenceKind::MissingFile, 0, "f"}, "/p", ""},
        {{Side::Primary, DifferenceKind::SizeDiffers, 0, "f", 1, 2}, "/p", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefuseCopy(c.difference, c.primary, "/s"), c.message) << c.difference.path;
        EXPECT_EQ(PlanCopy(c.difference, c.primary, "/s").has_value(), *c.message == '\0')
            << c.difference.path;
    }
}

TEST(ResultRow, ExploreOpensTheOtherSideFirstThenItsOwn) {
    struct Case {
        Side side;
        const char* primary;
        const char* secondary;
        const char* path;
        std::array<std::string, 2> folders;
    };
    const Case cases[] = {
        {Side::Primary, "/P", "/S", "a.txt", {"/S", "/P"}},
        {Side::Secondary, "/P", "/S", "sub/deep/x.jpg", {"/P/sub/deep", "/S/sub/deep"}},
        // A root ending in the separator: the root itself, or a doubled separator.
        {Side::Secondary, "/", "/S", "a.txt", {"/", "/S"}},
        {Side::Secondary, "/", "/S", "sub/a.txt", {"//sub", "/S/sub"}},
        // An empty root gives an empty folder, passed on as it is.
        {Side::Primary, "", "/S", "a.txt", {"/S", ""}},
    };
    for (const Case& c : cases) {
        const Difference difference{c.side, DifferenceKind::MissingFile, 0, c.path};
        EXPECT_EQ(ExploreFolders(difference, c.primary, c.secondary), c.folders) << c.path;
    }
}

// A failed Explore names each folder as a person can read it back: on one line, bytes that
// are not UTF-8 escaped.
TEST(ResultRow, AFailedExploreNamesTheFoldersItCouldNotOpen) {
    EXPECT_EQ(DescribeExploreFailure({"/p/caf\xe9"}),
              "Explore failed\n'/p/caf\\xE9' could not be opened in the file manager.");
    EXPECT_EQ(DescribeExploreFailure({"/s/new\nline", ""}),
              "Explore failed\nThese folders could not be opened in the file manager:\n"
              "    '/s/new\\nline'\n"
              "    ''");
}

}  // namespace
}  // namespace parvex
