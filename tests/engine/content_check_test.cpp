// A pair's content check as a run makes it: counted into the run's progress, stopped with
// it, and its failures in words. The file system is the in-memory one.

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/ContentCheck.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FaultyFileSystem.h"

namespace parvex {
namespace {

using test::FakeFileSystem;

class ContentCheck : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddRoot("/p", "same:10 other:10#a shut:10?13 moving:10~");
        files.AddRoot("/s", "same:10 other:10#b shut:10 moving:10");
        ASSERT_EQ(files.OpenRoot("/p", p), 0);
        ASSERT_EQ(files.OpenRoot("/s", s), 0);
    }
    ContentComparison Check(std::string_view name, RunProgress* progress) {
        return CompareContents(files, p, s, name, 10, progress);
    }
    FakeFileSystem files;
    OpenFolder p, s;
};

// Every pair counts all its bytes, compared or left unread after a difference or a failure,
// so the bytes compared reach the total.
TEST_F(ContentCheck, EveryPairCountsAllItsBytes) {
    struct Case {
        const char* name;
        ContentVerdict verdict;
        int error;
    } const cases[] = {
        {"same", ContentVerdict::Same, 0},
        {"other", ContentVerdict::Different, 0},
        {"shut", ContentVerdict::Failed, EACCES},
        {"moving", ContentVerdict::Failed, kChangedWhileRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunProgress progress;
        const ContentComparison found = Check(c.name, &progress);
        EXPECT_EQ(found.verdict, c.verdict);
        EXPECT_EQ(found.error, c.error);
        EXPECT_EQ(progress.ContentCompared(), 10u);
        EXPECT_EQ(Check(c.name, nullptr).verdict, c.verdict);  // no progress: the same answer
    }
}

TEST_F(ContentCheck, ACancelledRunStopsAtThePair) {
    RunProgress progress;
    progress.Cancel();
    EXPECT_THROW(Check("same", &progress), ComparisonCancelled);
    EXPECT_EQ(files.CompareCalls(), 0);

    // Cancelled while the pair is compared: the file system's ECANCELED ends the run.
    RunProgress during;
    test::FaultyFileSystem stopping(files, [&](test::Operation operation, std::string_view) {
        if (operation == test::Operation::CompareFiles) {
            during.Cancel();
        }
        return 0;
    });
    EXPECT_THROW(CompareContents(stopping, p, s, "same", 10, &during), ComparisonCancelled);
}

TEST(ContentFailure, NamesTheFileThatCouldNotBeRead) {
    const ListingFailure first =
        ReadFailure({ContentVerdict::Failed, EACCES, false}, "/p/a b", "/s/a b");
    const ListingFailure second =
        ReadFailure({ContentVerdict::Failed, kChangedWhileRead, true}, "/p/a b", "/s/a b");
    const ListingFailure pipe =
        ReadFailure({ContentVerdict::Failed, kNotRegularFile, false}, "/p/fifo", "/s/fifo");
    EXPECT_EQ(FailureMessage(first, "'/p/a b'"), "cannot read '/p/a b': Permission denied");
    EXPECT_EQ(FailureMessage(second, "'/s/a b'"),
              "cannot read '/s/a b': it changed while it was compared");
    EXPECT_EQ(FailureMessage(pipe, "'/p/fifo'"),
              "cannot read '/p/fifo': not a regular file (a pipe, socket or device), so it is "
              "not read");
    EXPECT_EQ(second.folder, "/s/a b");
    EXPECT_EQ(second.kind, FailureKind::CannotRead);
}

}  // namespace
}  // namespace parvex
