// What the window says after a run in which folders could not be read.

#include <gtest/gtest.h>

#include <cerrno>

#include "results/FailureReport.h"

namespace parvex {
namespace {

// Checks the message DescribeFailures builds from a list of failures, and the line DescribeFailure
// gives for one. A failure whose path is a root gets a sentence of its own naming the side. The
// others fall into two groups, folders or files that could not be listed, examined or entered, and
// files whose contents could not be read, because only the first group leads to rows shown as
// missing.
TEST(FailureReport, SaysWhatFailedAndWhatThatMeans) {
    struct Case {
        const char* name;
        std::vector<ListingFailure> failures;
        const char* secondaryRoot;
        std::string expected;
    };
    // A failure given without a kind is worded as "cannot list". When both roots have the same
    // path, the two equal entries are told apart by order: one is reported for Primary, the other
    // for Secondary. In the mixed case the folder comes first in the message although a file comes
    // first in the list, and each group has its own count.
    const Case cases[] = {
        {"nothing failed", {}, "/s", ""},
        {"Primary root",
         {{"/p", ENOENT}},
         "/s",
         "The Primary root '/p' could not be opened: No such file or directory.\n"
         "Everything on the Secondary side is shown as missing on the Primary side."},
        {"both roots, the same folder",
         {{"/p", EACCES}, {"/p", EACCES}},
         "/p",
         "The Primary root '/p' could not be opened: Permission denied.\n"
         "The Secondary root '/p' could not be opened: Permission denied.\n"
         "Nothing was compared."},
        {"one folder, its name on one line",
         {{"/p/new\nline", EACCES}},
         "/s",
         "1 folder could not be read:\n"
         "    cannot list '/p/new\\nline': Permission denied\n"
         "What could not be read is shown as missing on the other side."},
        {"every kind, and more than are shown",
         {{"/p/a", EACCES},
          {"/p/b", EIO, FailureKind::CannotExamine},
          {"/p/c", ELOOP, FailureKind::FolderCycle},
          {"/s/d", ELOOP, FailureKind::AlreadyEntered},
          {"/s/e", EACCES}},
         "/s",
         "5 folders or files could not be read or entered:\n"
         "    cannot list '/p/a': Permission denied\n"
         "    cannot examine '/p/b': Input/output error\n"
         "    not entering '/p/c': it contains itself (folder cycle)\n"
         "    not entering '/s/d': a link inside a linked folder leads to a folder already entered "
         "that way\n"
         "    and 1 more.\n"
         "What could not be read is shown as missing on the other side."},
        // Files whose contents could not be compared are not shown as missing: told apart.
        {"files not read, and a folder",
         {{"/p/a", EIO, FailureKind::CannotRead},
          {"/p/b", EACCES},
          {"/s/c", EACCES, FailureKind::CannotRead}},
         "/s",
         "1 folder could not be read:\n"
         "    cannot list '/p/b': Permission denied\n"
         "What could not be read is shown as missing on the other side.\n"
         "\n"
         "2 files could not be read, so their contents were not compared:\n"
         "    cannot read '/p/a': Input/output error\n"
         "    cannot read '/s/c': Permission denied"},
        {"one file not read",
         {{"/p/a", EIO, FailureKind::CannotRead}},
         "/s",
         "1 file could not be read, so its contents were not compared:\n"
         "    cannot read '/p/a': Input/output error"},
    };
    // The limit of 4 matters only to the case with five failures: four lines are written and the
    // fifth becomes "and 1 more", while the heading still counts all five.
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeFailures(c.failures, "/p", c.secondaryRoot, /*shown=*/4), c.expected)
            << c.name;
    }
}

TEST(FailureReport, TraceLinesNameTheKind) {
    EXPECT_EQ(DescribeFailure({"/p/a", EACCES}), "cannot list '/p/a': Permission denied");
    // The byte E9 at the end of the name is not valid UTF-8, so it is shown as the four characters
    // \xE9.
    EXPECT_EQ(DescribeFailure({"/p/caf\xe9", EIO, FailureKind::CannotExamine}),
              "cannot examine '/p/caf\\xE9': Input/output error");
    EXPECT_EQ(DescribeFailure({"/p/loop", ELOOP, FailureKind::FolderCycle}),
              "not entering '/p/loop': it contains itself (folder cycle)");
}

}  // namespace
}  // namespace parvex
