// Copying files and folders: on real temporary trees what is copied, what replaces what, and
// what a failure leaves behind; in memory the same walk through the fake file system.
// Failures are injected through a decorator, so they hold for root too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "engine/FolderCopy.h"
#include "platform/fs/PosixFileSystem.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempTree.h"

namespace parvex::test {
namespace {

FileSystem& Real() {
    return fs::SystemFileSystem();
}

// A copy must never leave its temporary file behind.
void ExpectNoTemporaryFiles(const TempTree& t, const std::string& folder) {
    for (const std::string& name : t.Names(folder)) {
        EXPECT_FALSE(name.starts_with(".parvex-copy-")) << folder << "/" << name;
    }
}

// A copy from one whole path to another with the same last name, as a row gives it: the
// roots are the paths' folders, the entry their last name.
CopyRequest Request(const std::string& from, const std::string& to, bool folder) {
    const std::size_t fromSlash = from.rfind('/'), toSlash = to.rfind('/');
    EXPECT_EQ(from.substr(fromSlash + 1), to.substr(toSlash + 1));
    CopyRequest request{from.substr(0, fromSlash), to.substr(0, toSlash),
                        from.substr(fromSlash + 1)};
    request.folder = folder;
    return request;
}

bool CopyFolder(FileSystem& fileSystem, const std::string& from, const std::string& to) {
    return CopyEntry(fileSystem, Request(from, to, true)).Complete();
}

int CopyFile(FileSystem& fileSystem, const std::string& from, const std::string& to, CopyMode mode,
             std::uint64_t replacedSize = 0) {
    CopyRequest request = Request(from, to, false);
    request.mode = mode;
    request.replacedSize = replacedSize;
    return CopyEntry(fileSystem, request).error;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(CopyFile, CopiesContentModeAndTime) {
    TempTree t;
    t.Write("a/photo.jpg", "pixels");
    chmod((t / "a/photo.jpg").c_str(), 0640);
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
    utimensat(AT_FDCWD, (t / "a/photo.jpg").c_str(), times, 0);
    t.Folder("b");

    ASSERT_EQ(CopyFile(Real(), t / "a/photo.jpg", t / "b/photo.jpg", CopyMode::CreateOnly), 0);
    EXPECT_EQ(t.Read("b/photo.jpg"), "pixels");
    struct stat st;
    ASSERT_EQ(stat((t / "b/photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    ExpectNoTemporaryFiles(t, "b");
}

TEST(CopyFile, OnlyReplaceModeReplacesAnExistingFile) {
    TempTree t;
    t.Write("a/real", "new content");
    t.Link("a/link", "real");
    t.Write("b/link", "old");
    EXPECT_EQ(CopyFile(Real(), t / "a/link", t / "b/link", CopyMode::CreateOnly), EEXIST);
    EXPECT_EQ(t.Read("b/link"), "old");
    ExpectNoTemporaryFiles(t, "b");
    ASSERT_EQ(CopyFile(Real(), t / "a/link", t / "b/link", CopyMode::Replace, 3), 0);
    EXPECT_EQ(t.Read("b/link"), "new content");
}

// A write that fails halfway (a file size limit stands in for a full disk, for root too).
TEST(CopyFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempTree t;
    t.Write("a/f", std::string(64 * 1024, 'n'));
    t.Write("b/f", "old content");
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const int error = CopyFile(Real(), t / "a/f", t / "b/f", CopyMode::Replace, 11);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(t.Read("b/f"), "old content");
    ExpectNoTemporaryFiles(t, "b");
}

TEST(CopyFile, MissingSourceOrDestinationFolderFails) {
    TempTree t;
    t.Write("a/f", "x");
    EXPECT_EQ(CopyFile(Real(), t / "a/none", t / "a/none", CopyMode::Replace), ENOENT);
    EXPECT_EQ(CopyFile(Real(), t / "a/f", t / "gone/f", CopyMode::Replace), ENOENT);
    t.Folder("b/f");
    // A folder is never replaced.
    EXPECT_EQ(CopyFile(Real(), t / "a/f", t / "b/f", CopyMode::Replace), EISDIR);
}

// Only regular files are read: a pipe would block for good, a device never end.
TEST(CopyFile, RefusesWhatIsNotARegularFileWithoutReadingIt) {
    TempTree t;
    t.Folder("b");
    t.Folder("a");
    ASSERT_EQ(mkfifo((t / "a/pipe").c_str(), 0600), 0);
    t.Link("a/zero", "/dev/zero");
    for (const char* name : {"pipe", "zero"}) {
        EXPECT_EQ(CopyFile(Real(), t / "a/" + name, t / "b/" + name, CopyMode::CreateOnly),
                  kNotRegularFile)
            << name;
    }
    EXPECT_EQ(t.Names("b"), std::vector<std::string>{});
}

// "Different size" replaces only what was compared; a file gone since is simply created.
TEST(CopyFile, ReplacesOnlyTheFileThatWasCompared) {
    struct Case {
        const char* name;
        std::uint64_t seenSize;
        const char* destination;  // "file:CONTENT", "link", "folder" or "none"
        int error;
    };
    const Case cases[] = {
        {"unchanged", 3, "file:old", 0},
        {"rewritten since", 3, "file:rewritten", kChangedSinceComparison},
        {"a link now", 3, "link", kLinkInTheWay},
        {"a folder now", 0, "folder", EISDIR},
        {"gone since", 3, "none", 0},
    };
    for (const Case& c : cases) {
        TempTree t;
        t.Write("a/f", "new content");
        t.Write("elsewhere", "untouched");
        const std::string destination = c.destination;
        if (destination.starts_with("file:")) {
            t.Write("b/f", destination.substr(5));
        } else if (destination == "link") {
            t.Folder("b");
            t.Link("b/f", t / "elsewhere");
        } else if (destination == "folder") {
            t.Folder("b/f");
        } else {
            t.Folder("b");
        }
        EXPECT_EQ(CopyFile(Real(), t / "a/f", t / "b/f", CopyMode::Replace, c.seenSize), c.error)
            << c.name;
        if (c.error == 0) {
            EXPECT_EQ(t.Read("b/f"), "new content") << c.name;
        } else if (destination.starts_with("file:")) {
            EXPECT_EQ(t.Read("b/f"), destination.substr(5)) << c.name;
        }
        EXPECT_EQ(t.Read("elsewhere"), "untouched") << c.name;
        ExpectNoTemporaryFiles(t, "b");
    }
}

// A source that changes while it is copied is no copy of anything: grown, or rewritten in
// place at the same size, it fails and nothing is published, on the path that writes a new
// file without a name and on the one that replaces under a temporary name.
TEST(CopyFile, ASourceThatChangesWhileCopiedIsNotPublished) {
    // Changes the source once, when the first bytes have been copied.
    class Changer final : public CopyWatcher {
    public:
        Changer(std::string path, bool grow) : path_(std::move(path)), grow_(grow) {}
        bool Written(std::uint64_t) override {
            if (!done_) {
                done_ = true;
                const int fd = open(path_.c_str(), O_WRONLY | (grow_ ? O_APPEND : 0));
                const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
                EXPECT_EQ(write(fd, "zz", 2), 2);
                futimens(fd, later);  // a coarse clock must not hide the rewrite
                close(fd);
            }
            return true;
        }

    private:
        std::string path_;
        bool grow_;
        bool done_ = false;
    };
    for (const bool grow : {true, false}) {
        for (const CopyMode mode : {CopyMode::CreateOnly, CopyMode::Replace}) {
            TempTree t;
            t.Write("a/f", std::string(100000, 'a'));
            t.Write("b/f", "old");
            if (mode == CopyMode::CreateOnly) {
                std::remove((t / "b/f").c_str());
            }
            Changer changer(t / "a/f", grow);
            OpenFolder from, into;
            ASSERT_EQ(Real().OpenRoot(t / "a", from), 0);
            ASSERT_EQ(Real().OpenRoot(t / "b", into), 0);
            EXPECT_EQ(Real().CopyFile(from, "f", into, "f", {mode, 3, &changer}), kChangedWhileRead)
                << grow;
            Real().Close(from);
            Real().Close(into);
            EXPECT_EQ(t.Names("b"), mode == CopyMode::Replace ? std::vector<std::string>{"f"}
                                                              : std::vector<std::string>{});
            if (mode == CopyMode::Replace) {
                EXPECT_EQ(t.Read("b/f"), "old");
            }
        }
    }
}

// Stopped and resumed: the folders the stopped copy made have their modes and times at once;
// the resumed copy completes what is missing, counts what is already there (compared, not
// assumed), never replaces a file that differs, and names it.
TEST(CopyFolder, AStoppedCopyCanBeResumed) {
    TempTree t;
    t.Write("a/d/one", "1");
    t.Write("a/d/sub/two", "22");
    t.Write("a/d/sub/three", "333");
    t.Write("a/d/.hidden", "h");
    chmod((t / "a/d/sub").c_str(), 0750);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1111111111, 0}};
    utimensat(AT_FDCWD, (t / "a/d/sub").c_str(), times, 0);
    t.Folder("b");
    CopyProgress progress;
    int copies = 0;
    FaultyFileSystem stopping(Real(), [&](Operation operation, std::string_view) {
        if (operation == Operation::CopyFile && ++copies == 3) {
            progress.Cancel();  // the third file is stopped halfway
        }
        return 0;
    });
    const CopyOutcome stopped = CopyEntry(stopping, Request(t / "a/d", t / "b/d", true), &progress);
    EXPECT_EQ(stopped.error, ECANCELED);
    EXPECT_EQ(stopped.filesCopied, 2u);
    EXPECT_EQ(ModeOf(t / "b/d/sub"), 0750u);
    struct stat st;
    ASSERT_EQ(stat((t / "b/d/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1111111111);

    // Meanwhile a file of the same size but other bytes took one missing name.
    const std::vector<std::string> there = t.Names("b/d/sub");
    const std::string missing = there.size() == 1 && there[0] == "two" ? "three" : "two";
    t.Write("b/d/sub/" + missing, missing == "two" ? "xx" : "xxx");
    chmod((t / "b/d/sub").c_str(), 0500);  // what a read-only source folder leaves
    const CopyOutcome resumed = CopyEntry(Real(), Request(t / "a/d", t / "b/d", true));
    EXPECT_EQ(resumed.error, 0);
    EXPECT_EQ(resumed.failures,
              (std::vector<CopyFailures>{{kDifferentFileThere, 1, {"d/sub/" + missing}}}));
    EXPECT_EQ(resumed.filesCopied + resumed.filesAlreadyThere, 3u);
    EXPECT_EQ(resumed.filesAlreadyThere, 2u);
    EXPECT_EQ(ModeOf(t / "b/d/sub"), 0500u);  // not complete: as it was

    chmod((t / "b/d/sub").c_str(), 0700);
    std::remove((t / ("b/d/sub/" + missing)).c_str());
    const CopyOutcome completed = CopyEntry(Real(), Request(t / "a/d", t / "b/d", true));
    EXPECT_TRUE(completed.Complete());
    EXPECT_EQ(completed.filesCopied, 1u);
    EXPECT_EQ(completed.filesAlreadyThere, 3u);
    EXPECT_EQ(t.Read("b/d/sub/" + missing), t.Read("a/d/sub/" + missing));
    EXPECT_EQ(ModeOf(t / "b/d/sub"), 0750u);  // completed: the source's
    ExpectNoTemporaryFiles(t, "b/d/sub");
}

// A root is written into only while it is the folder that was compared; one that is gone is
// named as the root.
TEST(CopyFolder, ARootThatIsNoLongerTheComparedFolderIsRefused) {
    TempTree t;
    t.Write("a/d/f", "1");
    t.Folder("b");
    const std::optional<FolderId> compared = IdentifyFolder(Real(), t / "b");
    ASSERT_TRUE(compared);
    ASSERT_EQ(std::rename((t / "b").c_str(), (t / "old-b").c_str()), 0);
    t.Folder("b");  // another folder at the same place
    CopyRequest request = Request(t / "a/d", t / "b/d", true);
    request.sourceRootId = IdentifyFolder(Real(), t / "a");
    request.destinationRootId = compared;
    CopyOutcome outcome = CopyEntry(Real(), request);
    EXPECT_EQ(outcome.error, kRootReplaced);
    EXPECT_EQ(outcome.failedRoot, CopyRoot::Destination);
    EXPECT_EQ(t.Names("b"), std::vector<std::string>{});
    EXPECT_EQ(t.Names("old-b"), std::vector<std::string>{});

    std::remove((t / "b").c_str());
    outcome = CopyEntry(Real(), request);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_EQ(outcome.failedRoot, CopyRoot::Destination);
}

// Progress counts files and bytes as they arrive; a stop leaves no partial file behind.
TEST(CopyFolder, ProgressCountsAndAStopLeavesNoPartialFile) {
    TempTree t;
    t.Write("a/d/one", std::string(1000, '1'));
    t.Write("a/d/sub/two", std::string(24, '2'));
    t.Folder("b");
    CopyProgress progress;
    const CopyOutcome copied = CopyEntry(Real(), Request(t / "a/d", t / "b/d", true), &progress);
    EXPECT_TRUE(copied.Complete());
    EXPECT_EQ(copied.filesCopied, 2u);
    EXPECT_EQ(progress.Files(), 2u);
    EXPECT_EQ(progress.Bytes(), 1024u);

    t.Folder("c");
    CopyProgress stopped;
    stopped.Cancel();
    const CopyOutcome outcome = CopyEntry(Real(), Request(t / "a/d", t / "c/d", true), &stopped);
    EXPECT_EQ(outcome.error, ECANCELED);
    EXPECT_EQ(outcome.filesCopied, 0u);
    EXPECT_EQ(t.Names("c/d"), std::vector<std::string>{});
}

// A folder copy counts what it left out by reason, in the order first met, and names the
// first few of each.
TEST(CopyFolder, CountsFailuresByReasonAndNamesTheFirstFew) {
    FakeFileSystem files;
    files.AddRoot("/p", "d/{a:1 b:2 c:3 sub/{d:4 e:5 f:6} g:7 h:!5}");
    files.AddRoot("/s", "");
    FaultyFileSystem faulty(files, [](Operation operation, std::string_view name) {
        return operation == Operation::CopyFile && name != "a" ? ENOSPC : 0;
    });
    CopyRequest request{"/p", "/s", "d"};
    request.folder = true;
    const CopyOutcome outcome = CopyEntry(faulty, request);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.filesCopied, 1u);
    EXPECT_EQ(outcome.failureCount, 7u);
    EXPECT_EQ(outcome.failures, (std::vector<CopyFailures>{
                                    {EIO, 1, {"d/h"}}, {ENOSPC, 6, {"d/b", "d/c", "d/sub/d"}}}));
}

// Nothing below the destination root is entered through a link: a folder on the way, or the
// copied folder's own name, made a link to elsewhere, fails and writes nothing there.
TEST(CopyFolder, NeverWritesThroughALinkAtTheDestination) {
    TempTree t;
    t.Write("a/sub/d/f", "1");
    t.Folder("outside");
    t.Folder("b/sub");
    t.Link("b/sub/d", t / "outside");
    CopyRequest request{t / "a", t / "b", "sub/d"};
    request.folder = true;
    EXPECT_EQ(CopyEntry(Real(), request).error, kLinkInTheWay);
    std::remove((t / "b/sub/d").c_str());
    std::remove((t / "b/sub").c_str());
    t.Link("b/sub", t / "outside");
    EXPECT_EQ(CopyEntry(Real(), request).error, kLinkInTheWay);
    request.folder = false;
    request.path = "sub/d/f";
    EXPECT_EQ(CopyEntry(Real(), request).error, kLinkInTheWay);
    EXPECT_EQ(t.Names("outside"), std::vector<std::string>{});
}

// A backup must hold everything: names beginning with a full stop too.
TEST(CopyFolder, CopiesEverythingDotNamesIncludedAndNeverReplaces) {
    TempTree t;
    t.Write("a/d/Thumbs.db", "thumbs");
    t.Write("a/d/.env", "secret");
    t.Write("a/d/.git/HEAD", "ref");
    t.Write("a/d/sub/deep.txt", "deep");
    t.Write("a/d/same.txt", "from a");
    t.Write("b/d/same.txt", "from b, never compared");
    t.Write("b/d/only-b.txt", "stays");

    // The file that differs makes the copy incomplete; everything else arrives.
    const CopyOutcome outcome = CopyEntry(Real(), Request(t / "a/d", t / "b/d", true));
    EXPECT_EQ(outcome.failures,
              (std::vector<CopyFailures>{{kDifferentFileThere, 1, {"d/same.txt"}}}));
    EXPECT_EQ(outcome.filesCopied, 4u);
    EXPECT_EQ(t.Names("b/d"), (std::vector<std::string>{".env", ".git", "Thumbs.db", "only-b.txt",
                                                        "same.txt", "sub"}));
    EXPECT_EQ(t.Read("b/d/.git/HEAD"), "ref");
    EXPECT_EQ(t.Read("b/d/same.txt"), "from b, never compared");
    EXPECT_EQ(t.Read("b/d/sub/deep.txt"), "deep");
    ExpectNoTemporaryFiles(t, "b/d");
}

TEST(CopyFolder, FoldersKeepTheirPermissionsAndTimes) {
    TempTree t;
    t.Write("a/d/private/secret.txt", "s");
    t.Write("a/d/shared/readme.txt", "r");
    t.Folder("a/d/readonly");
    chmod((t / "a/d/private").c_str(), 0700);
    chmod((t / "a/d/shared").c_str(), 0755);
    chmod((t / "a/d/readonly").c_str(), 0555);
    t.Folder("b");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1111111111, 0}};
    utimensat(AT_FDCWD, (t / "a/d/shared").c_str(), times, 0);
    const mode_t mask = umask(0);  // a permissive umask must not widen the private folder
    const bool complete = CopyFolder(Real(), t / "a/d", t / "b/d");
    umask(mask);

    EXPECT_TRUE(complete);
    EXPECT_EQ(ModeOf(t / "b/d/private"), 0700u);
    EXPECT_EQ(ModeOf(t / "b/d/shared"), 0755u);
    EXPECT_EQ(ModeOf(t / "b/d/readonly"), 0555u);
    EXPECT_EQ(t.Read("b/d/private/secret.txt"), "s");
    struct stat st;
    ASSERT_EQ(stat((t / "b/d/shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1111111111);
    chmod((t / "b/d/readonly").c_str(), 0755);
}

TEST(CopyFolder, InsideFailuresAreReportedAndWhatWasCopiedStays) {
    TempTree t;
    t.Write("a/d/first.txt", "1");
    t.Write("a/d/locked/x", "x");
    t.Write("a/d/big.bin", "new");
    FaultyFileSystem faulty(Real(), [](Operation operation, std::string_view name) {
        if (operation == Operation::OpenChild && name == "locked") {
            return EACCES;
        }
        return operation == Operation::CopyFile && name == "big.bin" ? ENOSPC : 0;
    });
    t.Folder("b");
    EXPECT_FALSE(CopyFolder(faulty, t / "a/d", t / "b/d"));
    EXPECT_EQ(t.Read("b/d/first.txt"), "1");
    EXPECT_EQ(t.Names("b/d/locked"), std::vector<std::string>{});  // created, empty
    EXPECT_EQ(t.Names("b/d"), (std::vector<std::string>{"first.txt", "locked"}));
}

TEST(CopyFolder, DestinationThatCannotBeCreatedFails) {
    TempTree t;
    t.Write("a/d/f", "1");
    t.Write("b/d", "a file where the folder should go");
    EXPECT_FALSE(CopyFolder(Real(), t / "a/d", t / "b/d"));
    EXPECT_EQ(t.Read("b/d"), "a file where the folder should go");

    t.Folder("c");
    FaultyFileSystem readOnly(Real(), [](Operation operation, std::string_view) {
        return operation == Operation::MakeFolder ? EROFS : 0;
    });
    EXPECT_FALSE(CopyFolder(readOnly, t / "a/d", t / "c/d"));
    EXPECT_EQ(t.Names("c"), std::vector<std::string>{});
}

// One root inside the other, either way round: the copy never enters the other root, as
// the comparison leaves it out, so a backup is never copied into itself.
TEST(CopyFolder, NeverEntersTheOtherRoot) {
    TempTree t;
    t.Write("x/sub/a.jpg", "a");
    t.Write("x/sub/backup/old.jpg", "o");
    CopyRequest inside{t / "x", t / "x/sub/backup", "sub"};
    inside.folder = true;
    EXPECT_TRUE(CopyEntry(Real(), inside).Complete());
    EXPECT_EQ(t.Names("x/sub/backup/sub"), (std::vector<std::string>{"a.jpg"}));

    t.Write("y/sub/b.jpg", "b");
    t.Folder("y/sub/primary");
    CopyRequest around{t / "y", t / "y/sub/primary", "sub"};
    around.folder = true;
    EXPECT_TRUE(CopyEntry(Real(), around).Complete());
    EXPECT_EQ(t.Names("y/sub/primary/sub"), (std::vector<std::string>{"b.jpg"}));
    // The same folder on both sides: nothing to do.
    EXPECT_TRUE(CopyFolder(Real(), t / "x/sub", t / "x//sub"));
    EXPECT_EQ(t.Read("x/sub/a.jpg"), "a");
}

// Links back up copy nothing, not even an empty folder, and are named as the comparison
// names them.
TEST(CopyFolder, LinkCyclesCopyNothing) {
    TempTree t;
    t.Write("a/d/f", "1");
    t.Link("a/d/self", ".");
    t.Link("a/d/up", "..");
    t.Folder("b");
    // Inside the copy: the rest arrives, the copy is incomplete.
    const CopyOutcome inside = CopyEntry(Real(), Request(t / "a/d", t / "b/d", true));
    EXPECT_EQ(inside.failures, (std::vector<CopyFailures>{{kFolderCycle, 2, {"d/self", "d/up"}}}));
    EXPECT_EQ(t.Names("b/d"), std::vector<std::string>{"f"});
    // The copied folder itself a link back up to the root: nothing is copied at all.
    t.Link("a/loop", ".");
    CopyRequest request{t / "a", t / "b", "loop"};
    request.folder = true;
    EXPECT_EQ(CopyEntry(Real(), request).error, kFolderCycle);
    EXPECT_EQ(t.Names("b"), std::vector<std::string>{"d"});
}

TEST(CopyFolder, TenThousandLevelsDeep) {
    TempTree t;
    t.DeepChain("a/top", 10000, "d", "bottom.txt", 7);
    t.Folder("b");
    EXPECT_TRUE(CopyFolder(Real(), t / "a/top", t / "b/top"));
    // Walk down the copy, a level at a time, to the file at the bottom.
    int fd = open((t / "b/top").c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (int next; (next = openat(fd, "d", O_RDONLY | O_DIRECTORY)) >= 0; ++depth) {
        close(fd);
        fd = next;
    }
    struct stat st;
    EXPECT_EQ(fstatat(fd, "bottom.txt", &st, 0), 0);
    EXPECT_EQ(st.st_size, 7);
    close(fd);
    EXPECT_EQ(depth, 10000);
}

// The same walk in memory: what arrives, and a failure injected the same way.
TEST(CopyFolder, InMemory) {
    FakeFileSystem files;
    files.AddRoot("/p", "d/{a:1 .dot:2 sub/{b:3} bad/{c:4}}");
    files.AddRoot("/s", "d/{a:9}");
    FaultyFileSystem faulty(files, [](Operation operation, std::string_view name) {
        return operation == Operation::OpenChild && name == "bad" ? EIO : 0;
    });
    EXPECT_FALSE(CopyFolder(faulty, "/p/d", "/s/d"));
    const FakeFolder* copy = files.FindFolder("/s/d");
    ASSERT_TRUE(copy);
    std::string seen;
    for (const FakeEntry& entry : copy->entries) {
        seen += entry.name + (entry.isFolder ? "/ " : ":" + std::to_string(entry.size) + " ");
    }
    EXPECT_EQ(seen, "a:9 .dot:2 sub/ bad/ ");  // a is never replaced; bad stands empty
    ASSERT_TRUE(files.FindFolder("/s/d/sub"));
    EXPECT_EQ(files.FindFolder("/s/d/sub")->entries.size(), 1u);
}

// The copy's two walks share the file system's open-folder limit, however deep the tree.
TEST(CopyFolder, WalksShareTheFileSystemsOpenFolderLimit) {
    std::string deep = "f:1", bottom = "/s/top";
    for (int level = 0; level < 50; ++level) {
        deep = "d/{" + deep + "} g" + std::to_string(level) + ":1";
        bottom += "/d";
    }
    FakeFileSystem files;
    files.openFolderLimit = 6;
    files.AddRoot("/p", "top/{" + deep + "}");
    files.AddRoot("/s", "");
    EXPECT_TRUE(CopyFolder(files, "/p/top", "/s/top"));
    EXPECT_LE(files.MostOpen(), 6);
    EXPECT_EQ(files.OpenNow(), 0);
    ASSERT_TRUE(files.FindFolder(bottom));
    EXPECT_EQ(files.FindFolder(bottom)->entries.size(), 1u);
    EXPECT_EQ(files.FindFolder("/s/top")->entries.size(), 2u);
}

// Links that lead from every folder to the next, twice, and round: the copy follows them by
// the scan's rules, so it ends, incomplete, with each folder copied a few times at most.
TEST(CopyFolder, DenseLinksEnd) {
    constexpr int kFolders = 30;
    std::string tree;
    for (int i = 0; i < kFolders; ++i) {
        const std::string next = "n" + std::to_string((i + 1) % kFolders);
        tree += "n" + std::to_string(i) + "/{a/@top/" + next + " f:1 b/@top/" + next + "} ";
    }
    FakeFileSystem files;
    files.AddRoot("/p", "top/{" + tree + "}");
    files.AddRoot("/s", "");
    EXPECT_FALSE(CopyFolder(files, "/p/top", "/s/top"));
    EXPECT_LE(files.ListCalls(), 5 * kFolders);
    EXPECT_EQ(files.OpenNow(), 0);
    ASSERT_TRUE(files.FindFolder("/s/top/n0/a"));
    EXPECT_TRUE(files.FindFolder("/s/top/n0/a")->Find("f"));
}

}  // namespace
}  // namespace parvex::test
