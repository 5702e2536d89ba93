// Copy onto the file systems backups live on: FAT32 and exFAT images, mounted through FUSE.
// Neither keeps permission bits, neither has a no-replace rename or hard links, and each
// refuses some names in its own way; a copy must still arrive, never replace what it may not,
// and say why when it cannot.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/FolderCopy.h"
#include "platform/fs/PosixFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/FuseImage.h"
#include "tests/support/Gate.h"
#include "tests/support/TempTree.h"

namespace parvex::test {
namespace {

FileSystem& Real() {
    return fs::SystemFileSystem();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CopyOntoFat : public testing::TestWithParam<ImageKind> {
protected:
    void SetUp() override {
        if (!image_.Mounted()) {
            GTEST_SKIP() << image_.SkipReason();
        }
    }
    CopyOutcome Copy(const std::string& path, bool folder, CopyMode mode = CopyMode::CreateOnly,
                     std::uint64_t replacedSize = 0, FileSystem& fileSystem = Real()) {
        CopyRequest request{source_.Path(), image_.Root(), path, folder, mode, replacedSize};
        return CopyEntry(fileSystem, request);
    }
    std::string OnImage(const std::string& path) const { return image_.Root() + "/" + path; }
    std::string Read(const std::string& path) const { return ReadFile(OnImage(path)); }

    FuseImage image_{GetParam()};
    TempTree source_;
};

TEST_P(CopyOntoFat, AFileAndAFolderWithSubfoldersArrive) {
    source_.Write("report.txt", "primary report");
    chmod((source_ / "report.txt").c_str(), 0640);  // bits the destination cannot keep
    source_.Write("album/a.jpg", "a");
    source_.Write("album/2024/b.jpg", "bb");
    source_.Write("album/2024/june/c.jpg", "ccc");
    chmod((source_ / "album/2024").c_str(), 0750);

    const CopyOutcome file = Copy("report.txt", false);
    EXPECT_TRUE(file.Complete()) << file.error;
    EXPECT_EQ(Read("report.txt"), "primary report");

    const CopyOutcome folder = Copy("album", true);
    EXPECT_TRUE(folder.Complete()) << folder.error << " " << folder.failureCount;
    EXPECT_EQ(folder.filesCopied, 3u);
    EXPECT_EQ(Read("album/2024/june/c.jpg"), "ccc");
    EXPECT_EQ(NamesIn(OnImage("album")), (std::vector<std::string>{"2024", "a.jpg"}));
}

// Without a no-replace rename or hard links, the name is claimed another way: what stands
// there is still never replaced by a "missing" row's copy.
TEST_P(CopyOntoFat, AMissingRowNeverReplaces) {
    source_.Write("notes.txt", "from the source");
    WriteFile(OnImage("notes.txt"), "appeared since");
    EXPECT_EQ(Copy("notes.txt", false).error, EEXIST);
    EXPECT_EQ(Read("notes.txt"), "appeared since");
    EXPECT_EQ(NamesIn(image_.Root()), std::vector<std::string>{"notes.txt"});
}

TEST_P(CopyOntoFat, ADifferentSizeRowReplacesOnlyTheFileCompared) {
    source_.Write("photo.jpg", "the primary photo");
    WriteFile(OnImage("photo.jpg"), "old");
    // Rewritten since the comparison, which saw 5 bytes: left alone.
    EXPECT_EQ(Copy("photo.jpg", false, CopyMode::Replace, 5).error, kChangedSinceComparison);
    EXPECT_EQ(Read("photo.jpg"), "old");
    EXPECT_TRUE(Copy("photo.jpg", false, CopyMode::Replace, 3).Complete());
    EXPECT_EQ(Read("photo.jpg"), "the primary photo");
    EXPECT_EQ(NamesIn(image_.Root()), std::vector<std::string>{"photo.jpg"});
}

// A name the file system cannot hold is a failure that says so, and leaves nothing behind.
TEST_P(CopyOntoFat, ANameTheFileSystemRefusesFails) {
    source_.Write("12:30 meeting.txt", "m");
    source_.Write("album/what?.jpg", "w");
    source_.Write("album/fine.jpg", "f");
    EXPECT_EQ(Copy("12:30 meeting.txt", false).error, EINVAL);
    const CopyOutcome folder = Copy("album", true);
    EXPECT_EQ(folder.filesCopied, 1u);
    EXPECT_EQ(folder.failures, (std::vector<CopyFailures>{{EINVAL, 1, {"album/what?.jpg"}}}));
    EXPECT_EQ(NamesIn(image_.Root()), std::vector<std::string>{"album"});
    EXPECT_EQ(NamesIn(OnImage("album")), std::vector<std::string>{"fine.jpg"});
}

// FAT holds no file of 4 GiB or more; fusefat would wrap such a write round silently. The
// copy says so at once instead of writing gigabytes first. exFAT takes it.
TEST_P(CopyOntoFat, AFileTooLargeForFatIsRefusedBeforeWriting) {
    if (GetParam() != ImageKind::Fat) {
        GTEST_SKIP() << "exFAT holds files past 4 GiB";
    }
    source_.File("movie.mkv", (std::uint64_t{1} << 32) + 1);  // sparse
    EXPECT_EQ(Copy("movie.mkv", false).error, EFBIG);
    EXPECT_EQ(NamesIn(image_.Root()), std::vector<std::string>{});
}

// Stopped while held at a gate: the file at hand is removed, what was complete stays.
TEST_P(CopyOntoFat, AStopKeepsWhatWasComplete) {
    source_.Write("album/a.jpg", "a");
    source_.Write("album/b.jpg", "b");
    source_.Write("album/c.jpg", "c");
    Gate gate, reached;
    std::atomic<int> copies = 0;
    FaultyFileSystem gated(Real(), [&](Operation operation, std::string_view) {
        if (operation == Operation::CopyFile && ++copies == 2) {
            reached.Open();
            gate.Wait();
        }
        return 0;
    });
    CopyProgress progress;
    CopyOutcome outcome;
    std::thread copy([&] {
        outcome = CopyEntry(gated, {source_.Path(), image_.Root(), "album", true}, &progress);
    });
    reached.Wait();
    progress.Cancel();
    gate.Open();
    copy.join();
    EXPECT_EQ(outcome.error, ECANCELED);
    EXPECT_EQ(outcome.filesCopied, 1u);
    EXPECT_EQ(NamesIn(OnImage("album")).size(), 1u);  // no partial or temporary file
}

// Stopped and copied again: the second copy completes the folder, counts the files already
// there after comparing them, and leaves a file that differs as it is.
TEST_P(CopyOntoFat, AStoppedFolderCopyIsCompletedByTheNextOne) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", ".picasa.ini"}) {
        source_.Write(std::string("album/") + name, name);
    }
    CopyProgress progress;
    int copies = 0;
    FaultyFileSystem stopping(Real(), [&](Operation operation, std::string_view) {
        if (operation == Operation::CopyFile && ++copies == 3) {
            progress.Cancel();
        }
        return 0;
    });
    const CopyOutcome stopped =
        CopyEntry(stopping, {source_.Path(), image_.Root(), "album", true}, &progress);
    EXPECT_EQ(stopped.error, ECANCELED);
    EXPECT_EQ(NamesIn(OnImage("album")).size(), 2u);

    const CopyOutcome resumed = Copy("album", true);
    EXPECT_TRUE(resumed.Complete()) << resumed.failureCount;
    EXPECT_EQ(resumed.filesAlreadyThere, 2u);
    EXPECT_EQ(resumed.filesCopied, 2u);
    EXPECT_EQ(Read("album/.picasa.ini"), ".picasa.ini");

    WriteFile(OnImage("album/a.jpg"), "A.JPG");  // same size, other bytes
    const CopyOutcome again = Copy("album", true);
    EXPECT_EQ(again.failures,
              (std::vector<CopyFailures>{{kDifferentFileThere, 1, {"album/a.jpg"}}}));
    EXPECT_EQ(Read("album/a.jpg"), "A.JPG");
}

// A disk that fills up says so, whatever word the driver uses for it (fusefat says EPERM),
// and the copy goes on to name every file that did not fit; nothing half-written stays.
TEST_P(CopyOntoFat, AFullDiskSaysNoSpaceLeft) {
    for (int i = 0; i < 6; ++i) {
        source_.Write("big/" + std::to_string(i) + ".bin", std::string(16 << 20, 'x'));
    }
    const CopyOutcome outcome = Copy("big", true);
    EXPECT_EQ(outcome.error, 0);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].error, ENOSPC);
    EXPECT_EQ(outcome.filesCopied + outcome.failures[0].count, 6u);
    EXPECT_GE(outcome.filesCopied, 2u);
    for (const std::string& name : NamesIn(OnImage("big"))) {
        EXPECT_EQ(std::filesystem::file_size(OnImage("big/" + name)), std::uintmax_t{16} << 20)
            << name;
    }
    // Copied again onto the full disk: what arrived counts, what did not still fails so.
    const CopyOutcome again = Copy("big", true);
    EXPECT_EQ(again.filesAlreadyThere, outcome.filesCopied);
    ASSERT_EQ(again.failures.size(), 1u);
    EXPECT_EQ(again.failures[0].error, ENOSPC);
}

INSTANTIATE_TEST_SUITE_P(Images, CopyOntoFat, testing::Values(ImageKind::Fat, ImageKind::ExFat),
                         [](const testing::TestParamInfo<ImageKind>& info) {
                             return std::string(KindName(info.param)) == "FAT32" ? "FAT32"
                                                                                 : "exFAT";
                         });

}  // namespace
}  // namespace parvex::test
