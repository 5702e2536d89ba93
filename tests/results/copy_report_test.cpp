// What the window says after a Copy: the words for each reason, and how a message is put
// together for one row and for several.

#include <gtest/gtest.h>

#include <cerrno>

#include "results/CopyReport.h"
#include "results/DataSize.h"

namespace parvex {
namespace {

// Checks the text built from copy results, without touching a disk. CopyFailureReason puts one
// error code into words, and DescribeCopies makes a single message from a list of rows, empty when
// all of them arrived. Row and Failed build those rows, so that a case states just what matters to
// it. The last test is separate: it checks how FormatDataSize writes amounts of bytes.
TEST(CopyReport, EachReasonInWords) {
    struct Case {
        int error;
        const char* words;
    };
    const Case cases[] = {
        {kNotRegularFile, "not a regular file (a pipe, socket or device), so it is not copied"},
        {kNotRegularFileThere,
         "not a regular file at the destination (a pipe, socket or device), so it is not "
         "replaced"},
        {kChangedSinceComparison,
         "the destination changed since the comparison, so it is not replaced"},
        {kChangedWhileRead, "changed while it was copied"},
        {kLinkInTheWay, "a symbolic link stands in its place at the destination"},
        {kDifferentFileThere, "a different file with this name is already there"},
        {kFolderCycle, "it contains itself (folder cycle)"},
        {EEXIST, "something with this name already exists at the destination"},
        {EISDIR, "a folder stands where a file is needed"},
        {ENOTDIR, "a file stands where a folder is needed"},
        {ENOSPC, "no space left on the destination"},
        {EFBIG, "too large for the destination's file system"},
        {EINVAL, "the destination's file system does not allow this name"},
        {EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyFailureReason(c.error), c.words) << c.error;
    }
}

// A row that was reached, hence the final true. From the Secondary side the roots change places:
// the source is then "/s" and the destination "/p", while `path` stays relative to both.
RowCopy Row(const char* path, bool folder, CopyOutcome outcome, Side from = Side::Primary) {
    CopyRequest request{"/p", "/s", path};
    request.folder = folder;
    if (from == Side::Secondary) {
        std::swap(request.sourceRoot, request.destinationRoot);
    }
    return {request, from, std::move(outcome), true};
}

// With CopyRoot::None the failure belongs to the row itself; with Source or Destination the
// message speaks of that root instead of the row's path.
CopyOutcome Failed(int error, CopyRoot root = CopyRoot::None) {
    CopyOutcome outcome;
    outcome.error = error;
    outcome.failedRoot = root;
    return outcome;
}

TEST(CopyReport, OneRow) {
    CopyOutcome inside;
    inside.filesCopied = 1;
    inside.filesAlreadyThere = 2;
    // Met first, but harmless: listed after what lost data.
    inside.failures = {{kDifferentFileThere, 1, {"Big/a.txt"}},
                       {ENOSPC, 6081, {"Big/b", "Big/c", "Big/d"}},
                       {EACCES, 2, {"Big/e", "Big/f"}}};
    // The failures add up to this: 1 + 6081 + 2. For ENOSPC only three paths are kept of 6081, so
    // the message gives the count and samples; both EACCES paths are kept, so each gets its own
    // line.
    inside.failureCount = 6084;
    // Stopped midway: the outcome carries ECANCELED together with the one file that had already
    // arrived, and the message mentions both.
    CopyOutcome stopped;
    stopped.error = ECANCELED;
    stopped.filesCopied = 1;

    struct Case {
        const char* name;
        RowCopy row;
        std::string expected;
    };
    // The side named in a root message follows from the direction as well as from the failed root:
    // copying from Secondary, the destination is the Primary root; copying from Primary, the
    // source is.
    const Case cases[] = {
        {"arrived", Row("a", false, {}), ""},
        {"a file", Row("a.txt", false, Failed(ENOSPC)),
         "File copy failed\n'a.txt': no space left on the destination"},
        {"a folder, failures inside by reason", Row("Big", true, inside),
         "Folder copy failed\n"
         "1 file copied, 2 already there; not copied:\n"
         "    no space left on the destination: 6081 entries, such as 'Big/b', 'Big/c', "
         "'Big/d'\n"
         "    'Big/e': Permission denied\n"
         "    'Big/f': Permission denied\n"
         "    'Big/a.txt': a different file with this name is already there"},
        {"stopped", Row("Big", true, stopped),
         "Folder copy stopped\n1 file copied before the stop stays. The file being copied was "
         "removed."},
        {"the destination root replaced, copying from the Secondary side",
         Row("a", false, Failed(kRootReplaced, CopyRoot::Destination), Side::Secondary),
         "File copy failed\nThe Primary root is no longer the folder that was compared. Press "
         "START again."},
        {"the source root gone", Row("d", true, Failed(ENOENT, CopyRoot::Source)),
         "Folder copy failed\nThe Primary root '/p' cannot be opened: No such file or "
         "directory."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeCopies({c.row}), c.expected) << c.name;
    }
}

// A row counts as copied only if nothing in it failed: "album" brought two files across but has
// one failure inside, so with "b" it makes two rows that stay selected, and "1 of 3" are copied.
// Its inner failures are indented one step deeper than the rows.
TEST(CopyReport, SeveralRowsInOneMessage) {
    CopyOutcome inside;
    inside.filesCopied = 2;
    inside.failures = {{kFolderCycle, 1, {"album/self"}}};
    inside.failureCount = 1;
    EXPECT_EQ(DescribeCopies({Row("a", false, {}), Row("b", false, {})}), "");
    EXPECT_EQ(DescribeCopies({Row("a", false, {}), Row("b", false, Failed(EEXIST)),
                              Row("album", true, inside)}),
              "Folder copy failed\n"
              "1 of 3 rows copied; 2 rows stay selected:\n"
              "    'b': something with this name already exists at the destination\n"
              "    'album': 2 files copied; not copied:\n"
              "        'album/self': it contains itself (folder cycle)");
    // A root refused is the same for every row: said once.
    EXPECT_EQ(DescribeCopies({Row("a", false, Failed(kRootReplaced, CopyRoot::Destination)),
                              {CopyRequest{"/p", "/s", "b"}, Side::Primary, {}, false}}),
              "File copy failed\nThe Secondary root is no longer the folder that was compared. "
              "Press START again.");
    // Its outcome is as empty as that of a row that arrived; the final false alone tells that the
    // copy never got to it. It is therefore listed as "not copied" and counted with the stopped
    // row among the two that stay selected.
    RowCopy notReached{CopyRequest{"/p", "/s", "c"}, Side::Primary, {}, false};
    EXPECT_EQ(DescribeCopies({Row("a", false, {}), Row("b", false, Failed(ECANCELED)), notReached}),
              "Copy stopped\n"
              "1 of 3 rows copied; 2 rows stay selected:\n"
              "    'b': stopped\n"
              "    'c': not copied");
}

}  // namespace
}  // namespace parvex

namespace parvex {
namespace {

// The amounts the progress shows: bytes below a KiB, else two decimals of the binary unit.
TEST(DataSize, AsPeopleReadIt) {
    // The unit is chosen before rounding: 1048575 bytes is just under 1 MiB, so it stays in KiB,
    // and 1023.999 rounds up to "1024.00 KiB". The largest 64-bit value rounds to 16.00 EiB in the
    // same way, which also shows that the amount does not overflow.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {1024 * 1024 - 1, "1024.00 KiB"},
        {5ULL << 30, "5.00 GiB"},
        {~0ULL, "16.00 EiB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(FormatDataSize(bytes), text) << bytes;
    }
}

}  // namespace
}  // namespace parvex
