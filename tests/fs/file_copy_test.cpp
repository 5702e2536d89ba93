// Copying files and folders on real temporary trees: what is copied, what replaces what, and
// what a failure leaves behind (injected, so it holds for root too).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileCopy.h"
#include "tests/support/TempTree.h"

namespace parvex::fs {
namespace {

using test::TempTree;

// A copy must never leave its temporary file behind.
void ExpectNoTemporaryFiles(const TempTree& t, const std::string& folder) {
    // Names lists one level, so a subfolder needs a call of its own.
    for (const std::string& name : t.Names(folder)) {
        EXPECT_FALSE(name.starts_with(".parvex-copy-")) << folder << "/" << name;
    }
}

TEST(CopyFile, CopiesContentModeAndTime) {
    TempTree t;
    t.Write("a/photo.jpg", "pixels");
    // Set explicitly so that the umask has no say in the mode expected below.
    chmod((t / "a/photo.jpg").c_str(), 0640);
    // The first time is the access time, the second the modification time; only the seconds of the
    // second are checked.
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
    utimensat(AT_FDCWD, (t / "a/photo.jpg").c_str(), times, 0);
    t.Folder("b");

    ASSERT_EQ(CopyFile(t / "a/photo.jpg", t / "b/photo.jpg"), 0);
    EXPECT_EQ(t.Read("b/photo.jpg"), "pixels");
    struct stat st;
    ASSERT_EQ(stat((t / "b/photo.jpg").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    ExpectNoTemporaryFiles(t, "b");
}

TEST(CopyFile, ReplacesAnExistingFileAndFollowsLinks) {
    TempTree t;
    t.Write("a/real", "new content");
    // The target is relative to the link's own folder. There is no "real" in b, so a copy of the
    // link itself could not be read there.
    t.Link("a/link", "real");
    t.Write("b/link", "old");
    ASSERT_EQ(CopyFile(t / "a/link", t / "b/link"), 0);
    EXPECT_EQ(t.Read("b/link"), "new content");
}

TEST(CopyFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        Operation operation;
        int error;
    };
    // The faults strike at two different steps, writing the data and renaming, and after either
    // one b/f must be as it was.
    for (const Case& c : {Case{"disk full", Operation::WriteData, ENOSPC},
                          Case{"rename refused", Operation::Rename, EROFS}}) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.Write("a/f", "new content, longer");
        t.Write("b/f", "old content");
        // A non-zero return is the error the operation fails with; 0 lets it go ahead.
        FaultInjection fault([&](Operation operation, std::string_view) {
            return operation == c.operation ? c.error : 0;
        });
        EXPECT_EQ(CopyFile(t / "a/f", t / "b/f"), c.error);
        EXPECT_EQ(t.Read("b/f"), "old content");
        ExpectNoTemporaryFiles(t, "b");
    }
}

TEST(CopyFile, MissingSourceOrDestinationFolderFails) {
    TempTree t;
    t.Write("a/f", "x");
    EXPECT_EQ(CopyFile(t / "a/none", t / "a/g"), ENOENT);
    // The folder above the destination is not created for a single file.
    EXPECT_EQ(CopyFile(t / "a/f", t / "gone/f"), ENOENT);
    t.Folder("b/f");
    EXPECT_EQ(CopyFile(t / "a/f", t / "b/f"), EISDIR);  // a folder is never replaced
}

TEST(CopyFolder, CopiesEverythingButDotNamesAndMerges) {
    TempTree t;
    t.Write("a/d/Thumbs.db", "thumbs");
    t.Write("a/d/.hidden", "secret");
    t.Write("a/d/sub/deep.txt", "deep");
    t.Write("a/d/same.txt", "from a");
    t.Folder("a/d/.git/objects");
    // Present on both sides with different contents, to show which side wins; only-b.txt has no
    // counterpart and shows that merging deletes nothing.
    t.Write("b/d/same.txt", "from b, to be replaced");
    t.Write("b/d/only-b.txt", "stays");

    EXPECT_TRUE(CopyFolder(t / "a/d", t / "b/d"));
    // In byte order, capitals first. Thumbs.db is copied like other files, while .hidden and .git
    // are missing because of their leading dot.
    EXPECT_EQ(t.Names("b/d"),
              (std::vector<std::string>{"Thumbs.db", "only-b.txt", "same.txt", "sub"}));
    EXPECT_EQ(t.Read("b/d/same.txt"), "from a");
    EXPECT_EQ(t.Read("b/d/sub/deep.txt"), "deep");
}

TEST(CopyFolder, InsideFailuresAreReportedAndWhatWasCopiedStays) {
    TempTree t;
    t.Write("a/d/first.txt", "1");
    t.Write("a/d/locked/x", "x");
    t.Write("a/d/big.bin", "new");
    t.Write("b/d/big.bin", "old");
    // Two separate faults, picked by entry name: listing "locked" and writing "big.bin". The write
    // must be reported under the file's final name, not that of its temporary file, or the second
    // fault would not strike.
    FaultInjection fault([](Operation operation, std::string_view name) {
        if (operation == Operation::ListFolder && name == "locked") {
            return EACCES;
        }
        return operation == Operation::WriteData && name == "big.bin" ? ENOSPC : 0;
    });
    EXPECT_FALSE(CopyFolder(t / "a/d", t / "b/d"));
    // Neither failure may keep the other entries from being copied.
    EXPECT_EQ(t.Read("b/d/first.txt"), "1");
    EXPECT_EQ(t.Names("b/d/locked"), std::vector<std::string>{});  // created, empty
    EXPECT_EQ(t.Read("b/d/big.bin"), "old");
    ExpectNoTemporaryFiles(t, "b/d");
}

TEST(CopyFolder, DestinationThatCannotBeCreatedFails) {
    TempTree t;
    t.Write("a/d/f", "1");
    // A file in the folder's place makes the copy fail and is not replaced.
    t.Write("b/d", "a file where the folder should go");
    EXPECT_FALSE(CopyFolder(t / "a/d", t / "b/d"));
    EXPECT_EQ(t.Read("b/d"), "a file where the folder should go");

    t.Folder("c");
    // Here nothing is in the way, but creating the folder is refused, so c must stay empty.
    FaultInjection readOnly([](Operation operation, std::string_view) {
        return operation == Operation::CreateFolder ? EROFS : 0;
    });
    EXPECT_FALSE(CopyFolder(t / "a/d", t / "c/d"));
    EXPECT_EQ(t.Names("c"), std::vector<std::string>{});
}

TEST(CopyFolder, NeverCopiesIntoItself) {
    TempTree t;
    t.Write("x/photos/a.jpg", "a");
    // The destination lies inside the source: the copy must not chase its own tail.
    EXPECT_TRUE(CopyFolder(t / "x", t / "x/photos/x"));
    EXPECT_EQ(t.Read("x/photos/x/photos/a.jpg"), "a");
    // A further "x" in this list would mean that the copy had gone on into its own output.
    EXPECT_EQ(t.Names("x/photos/x/photos"), (std::vector<std::string>{"a.jpg"}));
    // The same folder on both sides: nothing to do.
    EXPECT_TRUE(CopyFolder(t / "x/photos", t / "x//photos"));
    // "x/photos" and "x//photos" differ as text but name one folder, and its file must come
    // through unharmed.
    EXPECT_EQ(t.Read("x/photos/a.jpg"), "a");
}

TEST(CopyFolder, LinkCycleIsNotFollowed) {
    TempTree t;
    t.Write("a/d/f", "1");
    // ".." leads from a/d back to a, which holds d again, so following it would go on as
    // d/loop/d/loop. The copy returns false for it, yet still copies the file beside it.
    t.Link("a/d/loop", "..");
    t.Folder("b");
    EXPECT_FALSE(CopyFolder(t / "a/d", t / "b/d"));
    EXPECT_EQ(t.Read("b/d/f"), "1");
}

TEST(CopyFolder, TenThousandLevelsDeep) {
    TempTree t;
    t.DeepChain("a/top", 10000, "d", "bottom.txt", 7);
    t.Folder("b");
    EXPECT_TRUE(CopyFolder(t / "a/top", t / "b/top"));
    // Walk down the copy, a level at a time, to the file at the bottom.
    int fd = open((t / "b/top").c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    // The names alone take about 20,000 characters ("d/" ten thousand times), beyond the 4096
    // bytes Linux allows in a path, so each level is opened from the one above. Closing the parent
    // each time keeps at most two descriptors open. The loop ends at the first folder without a
    // "d".
    for (int next; (next = openat(fd, "d", O_RDONLY | O_DIRECTORY)) >= 0; ++depth) {
        close(fd);
        fd = next;
    }
    struct stat st;
    // fd is still the last folder reached, which should be the one that holds the file.
    EXPECT_EQ(fstatat(fd, "bottom.txt", &st, 0), 0);
    EXPECT_EQ(st.st_size, 7);
    close(fd);
    // Counts the levels entered, so a copy cut short shows up as a smaller number.
    EXPECT_EQ(depth, 10000);
}

TEST(IsFolder, FollowsLinksAndSaysNoWhenUnsure) {
    TempTree t;
    t.Folder("d");
    t.Write("f", "");
    t.Link("l", "d");
    EXPECT_TRUE(IsFolder(t / "d"));
    EXPECT_TRUE(IsFolder(t / "l"));
    EXPECT_FALSE(IsFolder(t / "f"));
    // The answer carries no error: a missing path and an empty one give the same false as a file.
    EXPECT_FALSE(IsFolder(t / "missing"));
    EXPECT_FALSE(IsFolder(""));
}

}  // namespace
}  // namespace parvex::fs
