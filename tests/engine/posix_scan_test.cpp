// The comparison on real folders: what the POSIX listing makes of dot names, links, cycles,
// odd names, huge sparse files, missing roots and very deep trees.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "engine/Compare.h"
#include "engine/FolderCopy.h"
#include "platform/fs/PosixFileSystem.h"
#include "tests/support/ExampleTrees.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Pairs.h"
#include "tests/support/TempTree.h"

namespace parvex::test {
namespace {

// The real file system, noting the name of every folder it is asked to open below a root.
struct RecordingFileSystem {
    std::vector<std::string> opened;
    std::mutex mutex;
    FaultyFileSystem files{fs::SystemFileSystem(),
                           [this](Operation operation, std::string_view name) {
                               if (operation == Operation::OpenChild) {
                                   std::lock_guard lock(mutex);
                                   opened.emplace_back(name);
                               }
                               return 0;
                           }};
};

struct Outcome {
    ComparisonResult result;
    std::vector<ListingFailure> failures;
};

// The walks list alone here, whatever the machine's disks: the read-ahead starts only where
// listings wait, which would make what these tests cover depend on where they run. The
// read-ahead has tests of its own (ReadAheadGivesTheSameResult, and the fake's).
Outcome CompareOnDisk(const std::string& primary, const std::string& secondary,
                      FileSystem& files = fs::SystemFileSystem(),
                      const std::vector<std::string>& ignore = kDefaultIgnore) {
    Outcome outcome;
    CompareOptions options;
    options.readAhead.threads = 0;
    outcome.result = CompareFolders(
        primary, secondary, ignore,
        [&](const ListingFailure& failure) { outcome.failures.push_back(failure); }, files,
        options);
    return outcome;
}

// The listing order is the file system's, so pairs are compared as a sorted set, by path.
std::string Sorted(std::vector<Difference> pairs) {
    std::ranges::sort(pairs, {}, &Difference::path);
    return Pairs(pairs);
}

const std::string kExamplePairs =
    "RS a.txt | LF b.txt | LD1 docs/new | RD1 docs/old | RF docs/r2.doc | LF docs/r3.doc | "
    "LD2 music | RD1 pics";

TEST(PosixCompare, ExampleTreesOnDisk) {
    TempTree t;
    MakeExampleTrees(t);
    RecordingFileSystem recording;
    const Outcome outcome = CompareOnDisk(t / "p", t / "s", recording.files);
    EXPECT_EQ(Sorted(outcome.result.differences), kExamplePairs);
    EXPECT_EQ(outcome.result.primaryFileCount, 5);
    EXPECT_EQ(outcome.result.secondaryFileCount, 7);
    EXPECT_TRUE(outcome.failures.empty()) << Failures(outcome.failures);
    // Skipped folders are never opened, let alone listed.
    EXPECT_EQ(std::ranges::count(recording.opened, ".git"), 0);
}

TEST(PosixCompare, IgnoredFolderIsNeverOpened) {
    TempTree t;
    t.File("p/Thumbs.db/inside", 1);
    t.File("p/keep/Thumbs.db/deeper", 1);
    t.Folder("s");
    RecordingFileSystem recording;
    const Outcome outcome = CompareOnDisk(t / "p", t / "s", recording.files);
    EXPECT_EQ(Pairs(outcome.result), "RD0 keep");
    EXPECT_EQ(recording.opened, std::vector<std::string>{"keep"});
}

TEST(PosixCompare, TrailingSeparatorGivesTheSamePairs) {
    TempTree t;
    MakeExampleTrees(t);
    const Outcome plain = CompareOnDisk(t / "p", t / "s");
    const Outcome trailing = CompareOnDisk(t / "p/", t / "s//");
    EXPECT_EQ(trailing.result.differences, plain.result.differences);
}

TEST(PosixCompare, NamesAreExactBytes) {
    TempTree t;
    const std::string latin1 = "caf\xe9.txt";  // not UTF-8
    t.File("p/" + latin1, 1);
    t.File("p/back\\slash", 1);
    t.File("p/new\nline", 1);
    t.File("s/caf\xc3\xa9.txt", 1);  // the same name in UTF-8 is another name
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    EXPECT_EQ(Sorted(outcome.result.differences),
              "RF back\\slash | LF caf\xc3\xa9.txt | RF " + latin1 + " | RF new\nline");
}

// A name that is not one path component never reaches the kernel, which would take it as a
// path, or cut it at the NUL, and find another entry.
TEST(PosixCompare, ANameThatIsNotOneComponentFindsNothing) {
    TempTree t;
    t.File("p/a", 1);
    t.File("p/d/f", 1);
    t.Folder("p/d/sub");
    FileSystem& files = fs::SystemFileSystem();
    OpenFolder folder;
    ASSERT_EQ(files.OpenRoot(t / "p", folder), 0);
    const std::string names[] = {"d/f", "d/sub", std::string("a\0b", 3), "", std::string(256, 'a')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EntryKind kind{};
        std::uint64_t size = 0;
        EXPECT_EQ(files.Examine(folder, name, kind, size), ENOENT);
        OpenFolder child;
        EXPECT_EQ(files.OpenChild(folder, name, child, Links::Follow), ENOENT);
        EXPECT_FALSE(child.IsOpen());
    }
    files.Close(folder);
}

TEST(PosixCompare, LinksAreFollowedAndCyclesStop) {
    TempTree t;
    t.File("p/real/f", 3);
    t.Link("p/to-real", "real");            // a folder through a link
    t.Link("p/to-file", "real/f");          // a file through a link: the target's size
    t.Link("p/dangling", "no-such-entry");  // the link's own size: 13 bytes
    t.Link("p/real/loop", "..");            // back to the root: a cycle
    t.File("s/real/f", 3);
    t.File("s/to-real/f", 3);
    t.File("s/to-file", 3);
    t.File("s/dangling", 13);
    t.Folder("s/real/loop");
    t.Folder("s/to-real/loop");
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    EXPECT_EQ(Pairs(outcome.result), "");
    ASSERT_EQ(outcome.failures.size(), 2u) << Failures(outcome.failures);
    // The cycle is met once below real and once below to-real, in scan order.
    std::vector<std::string> folders = {outcome.failures[0].folder, outcome.failures[1].folder};
    std::ranges::sort(folders);
    EXPECT_EQ(folders, (std::vector<std::string>{t / "p/real/loop", t / "p/to-real/loop"}));
    EXPECT_EQ(outcome.failures[0].error, ELOOP);
    EXPECT_EQ(outcome.failures[1].error, ELOOP);
}

// Folders that link to each other twice over, as in /sys: the scan ends, having entered each
// folder a few times, and says what it did not enter.
TEST(PosixCompare, DenseLinksEnd) {
    constexpr int kFolders = 24;
    TempTree t;
    for (int i = 0; i < kFolders; ++i) {
        const std::string folder = "p/n" + std::to_string(i);
        const std::string next = "../n" + std::to_string((i + 1) % kFolders);
        t.File(folder + "/f", 1);
        t.Link(folder + "/a", next);
        t.Link(folder + "/b", next);
    }
    t.Folder("s");
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    EXPECT_EQ(outcome.result.differences.size(), static_cast<std::size_t>(kFolders));
    const auto again =
        std::ranges::count(outcome.failures, FailureKind::AlreadyEntered, &ListingFailure::kind);
    const auto cycles =
        std::ranges::count(outcome.failures, FailureKind::FolderCycle, &ListingFailure::kind);
    EXPECT_GT(again, 0);
    EXPECT_GT(cycles, 0);
    EXPECT_EQ(static_cast<std::size_t>(again + cycles), outcome.failures.size());
}

// A folder that can be read but not searched (as a user who is not root): its names can be
// listed, but not one entry examined. It counts as empty, with one failure; nothing in it is
// a file of size 0.
TEST(PosixCompare, FolderThatCannotBeSearchedCountsAsEmpty) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root searches every folder";
    }
    for (const bool onlyFolders : {false, true}) {
        SCOPED_TRACE(onlyFolders ? "only subfolders" : "files, links and subfolders");
        TempTree t;
        for (const std::string side : {"p", "s"}) {
            t.File(side + "/real/g", 1);
            t.Folder(side + "/d/sub");
            if (!onlyFolders) {
                t.File(side + "/d/f", 5);
                t.Link(side + "/d/link", "../real");
            }
        }
        ASSERT_EQ(chmod((t / "p/d").c_str(), 0644), 0);
        const Outcome outcome = CompareOnDisk(t / "p", t / "s");
        chmod((t / "p/d").c_str(), 0755);
        EXPECT_EQ(Sorted(outcome.result.differences),
                  onlyFolders ? "LD0 d/sub" : "LF d/f | LD1 d/link | LD0 d/sub");
        EXPECT_EQ(Failures(outcome.failures), t / "p/d " + std::to_string(EACCES));
    }
}

// The descriptor limit is read: with only a handful of descriptors to spare, a tree far deeper
// than that is compared and copied all the same, reopening folders by name.
TEST(PosixCompare, DeepTreeWithinAFewDescriptors) {
    constexpr int kDepth = 600;
    TempTree t;
    t.DeepChain("p", kDepth, "d", "f", 1);
    t.DeepChain("s", kDepth, "d", "f", 2);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int firstFree = dup(0);
    close(firstFree);
    rlimit few = saved;
    few.rlim_cur = static_cast<rlim_t>(firstFree + 10);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    t.Folder("copy");
    CopyRequest request{t.Path(), t / "copy", "p"};
    request.folder = true;
    const bool copied = CopyEntry(fs::SystemFileSystem(), request).Complete();
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(outcome.failures.empty()) << Failures(outcome.failures).substr(0, 300);
    ASSERT_EQ(outcome.result.differences.size(), 1u);
    EXPECT_EQ(outcome.result.differences[0].kind, DifferenceKind::SizeDiffers);
    EXPECT_TRUE(copied);
    EXPECT_EQ(Pairs(CompareOnDisk(t / "p", t / "copy/p").result), "");
}

TEST(PosixCompare, SparseFileBeyondFourGiB) {
    TempTree t;
    t.File("p/big", 4294967306ull);
    t.File("s/big", 10);
    EXPECT_EQ(Pairs(CompareOnDisk(t / "p", t / "s").result), "RS big");
}

TEST(PosixCompare, MissingRootAndFileAsRoot) {
    TempTree t;
    t.File("s/a", 1);
    const Outcome missing = CompareOnDisk(t / "nowhere", t / "s");
    EXPECT_EQ(Pairs(missing.result), "LF a");
    EXPECT_EQ(missing.result.primaryFileCount, 0);
    EXPECT_EQ(Failures(missing.failures), t / "nowhere " + std::to_string(ENOENT));

    const Outcome file = CompareOnDisk(t / "s", t / "s/a");
    EXPECT_EQ(Pairs(file.result), "RF a");
    EXPECT_EQ(Failures(file.failures), t / "s/a " + std::to_string(ENOTDIR));
}

TEST(PosixCompare, EmptyFolderIsListable) {
    TempTree t;
    t.Folder("p/empty");
    t.Folder("s");
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    EXPECT_EQ(Pairs(outcome.result), "RD0 empty");
    EXPECT_TRUE(outcome.failures.empty());
}

TEST(PosixCompare, TenThousandLevelsDeep) {
    constexpr int kDepth = 10000;
    TempTree t;
    t.DeepChain("p", kDepth, "d", "f", 1);
    t.DeepChain("s", kDepth, "d", "f", 2);
    const Outcome outcome = CompareOnDisk(t / "p", t / "s");
    EXPECT_TRUE(outcome.failures.empty()) << Failures(outcome.failures).substr(0, 300);
    std::string path;
    for (int level = 0; level < kDepth; ++level) {
        path += "d/";
    }
    ASSERT_EQ(outcome.result.differences.size(), 1u);
    EXPECT_EQ(outcome.result.differences[0],
              (Difference{Side::Primary, DifferenceKind::SizeDiffers, 0, path + "f", 1, 2}));
}

}  // namespace
}  // namespace parvex::test

namespace parvex::test {
namespace {

// Folders listed ahead of the walk on several threads give the walk's own result, also on a
// deep tree under a small descriptor budget.
TEST(PosixCompare, ReadAheadGivesTheSameResult) {
    TempTree t;
    MakeExampleTrees(t);
    t.DeepChain("p/deep", 300, "d", "f", 1);
    t.DeepChain("s/deep", 300, "d", "f", 2);
    for (int i = 0; i < 50; ++i) {
        t.File("p/wide/f" + std::to_string(i) + "/x", i);
        t.File("s/wide/f" + std::to_string(i) + "/x", i % 7 ? i : 0);
    }
    const auto compare = [&](bool readAhead, std::size_t openFolderLimit) {
        CompareOptions options;
        options.readAhead.always = readAhead;
        options.readAhead.threads = readAhead ? 3 : 0;
        options.openFolderLimit = openFolderLimit;
        std::vector<ListingFailure> failures;
        const ComparisonResult result = CompareFolders(
            t / "p", t / "s", kDefaultIgnore,
            [&](const ListingFailure& failure) { failures.push_back(failure); },
            fs::SystemFileSystem(), options);
        return Pairs(result) + " / " + std::to_string(result.primaryFileCount) + " " +
               std::to_string(result.secondaryFileCount) + " / " + Failures(failures);
    };
    const std::string walkAlone = compare(false, 0);
    EXPECT_EQ(compare(true, 0), walkAlone);
    EXPECT_EQ(compare(true, 16), walkAlone);
}

}  // namespace
}  // namespace parvex::test
