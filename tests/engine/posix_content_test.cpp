// Comparing the contents of real files through the POSIX file system.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/PosixFileSystem.h"
#include "tests/support/TempTree.h"

namespace parvex {
namespace {

using test::TempTree;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A pattern that never repeats within a read, so that a read put at the wrong offset differs.
std::string Pattern(std::uint64_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Counts what it is told; runs `onFirst` once, after the first stretch; stops when asked.
struct Watcher final : ContentWatcher {
    bool Compared(std::uint64_t bytes) override {
        told += bytes;
        ++calls;
        if (calls == 1 && onFirst) {
            onFirst();
        }
        return !stop;
    }
    std::uint64_t told = 0;
    int calls = 0;
    bool stop = false;
    std::function<void()> onFirst;
};

// The folders "p" and "s" of a temporary tree, open.
class PosixContent : public ::testing::Test {
protected:
    void SetUp() override {
        t.Folder("p");
        t.Folder("s");
        ASSERT_EQ(files.OpenRoot(t / "p", p), 0);
        ASSERT_EQ(files.OpenRoot(t / "s", s), 0);
    }
    void TearDown() override {
        files.Close(p);
        files.Close(s);
    }
    ContentComparison Compare(const std::string& name, std::uint64_t size,
                              ContentWatcher* watcher = nullptr) {
        return files.CompareFiles(p, name, s, name, size, watcher);
    }
    // Sets a file's access and modification times a day back, so that a read or a write
    // since shows, whatever the clock's granularity.
    void Age(const std::string& relative) {
        const struct timespec times[2] = {{time(nullptr) - 86400 * 2, 0},
                                          {time(nullptr) - 86400 * 2, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (t / relative).c_str(), times, 0), 0);
    }

    TempTree t;
    FileSystem& files = fs::SystemFileSystem();
    OpenFolder p, s;
};

// A difference anywhere is found: at the first byte, the last, on either side of every read
// size a file system would choose.
TEST_F(PosixContent, FindsADifferenceWherever) {
    const std::uint64_t size = 3 * kMiB + 17;
    const std::string same = Pattern(size);
    const std::uint64_t kKiB = 1024;
    for (const std::uint64_t at : {std::uint64_t{0}, 64 * kKiB - 1, 64 * kKiB, 256 * kKiB - 1,
                                   256 * kKiB, kMiB - 1, kMiB, 2 * kMiB + 5, size - 1}) {
        SCOPED_TRACE("difference at byte " + std::to_string(at));
        std::string other = same;
        other[at] = static_cast<char>(~other[at]);
        t.Write("p/f", same);
        t.Write("s/f", other);
        Watcher watcher;
        const ContentComparison found = Compare("f", size, &watcher);
        EXPECT_EQ(found.verdict, ContentVerdict::Different);
        EXPECT_LT(watcher.told, size);  // the stretch that differs is never counted as compared
    }
}

TEST_F(PosixContent, SameBytesAreSameAndEveryByteIsCounted) {
    for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{1}, 4 * kMiB, 5 * kMiB + 3}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string bytes = Pattern(size);
        t.Write("p/f", bytes);
        t.Write("s/f", bytes);
        Watcher watcher;
        const ContentComparison found = Compare("f", size, &watcher);
        EXPECT_EQ(found.verdict, ContentVerdict::Same);
        EXPECT_EQ(watcher.told, size);
    }
}

// What cannot be compared fails, naming the file: never "same", never "different".
TEST_F(PosixContent, WhatCannotBeComparedFailsWithTheSideThatFailed) {
    ASSERT_EQ(mkfifo((t / "p/pipe").c_str(), 0644), 0);  // a pipe facing a pipe: no wait
    ASSERT_EQ(mkfifo((t / "s/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((t / "s/file-pipe").c_str(), 0644), 0);
    t.Write("p/file-pipe", "");
    t.Folder("p/folder");
    t.Write("s/folder", "");
    t.Write("p/only", "");
    t.Write("p/resized", "abc");
    t.Write("s/resized", "abcd");
    struct Case {
        const char* name;
        std::uint64_t size;
        int error;
        bool inSecond;
    } const cases[] = {
        {"pipe", 0, kNotRegularFile, false},
        {"file-pipe", 0, kNotRegularFile, true},
        {"folder", 0, EISDIR, false},
        {"only", 0, ENOENT, true},
        {"resized", 3, kChangedWhileRead, true},  // not the size the walk saw
        {"a/b", 0, ENOENT, false},                // not a name a listing gives
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContentComparison found = Compare(c.name, c.size);
        EXPECT_EQ(found.verdict, ContentVerdict::Failed);
        EXPECT_EQ(found.error, c.error);
        EXPECT_EQ(found.inSecond, c.inSecond);
    }
}

// A file that changes while it is read gives no verdict on either of its versions: cut short,
// grown, or rewritten in place with its size kept.
TEST_F(PosixContent, AFileThatChangesWhileReadFails) {
    const std::uint64_t size = 4 * kMiB;
    const std::string bytes = Pattern(size);
    struct Case {
        const char* name;
        const char* changed;
        std::function<void(int fd)> change;
    } const cases[] = {
        {"first cut short", "p/f", [](int fd) { ASSERT_EQ(ftruncate(fd, kMiB / 2), 0); }},
        {"second grown", "s/f", [](int fd) { ASSERT_EQ(pwrite(fd, "x", 1, 4 * kMiB), 1); }},
        {"first rewritten in place", "p/f", [](int fd) { ASSERT_EQ(pwrite(fd, "x", 1, 0), 1); }},
        {"second rewritten in place", "s/f",
         [](int fd) { ASSERT_EQ(pwrite(fd, "x", 1, 4 * kMiB - 1), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Write("p/f", bytes);
        t.Write("s/f", bytes);
        Age(c.changed);
        Watcher watcher;
        watcher.onFirst = [&] {
            const int fd = open((t / c.changed).c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            c.change(fd);
            close(fd);
        };
        const ContentComparison found = Compare("f", size, &watcher);
        EXPECT_EQ(watcher.calls > 0, true);
        EXPECT_EQ(found.verdict, ContentVerdict::Failed);
        EXPECT_EQ(found.error, kChangedWhileRead);
        EXPECT_EQ(found.inSecond, std::string(c.changed) == "s/f");
    }
}

TEST_F(PosixContent, AWatcherStopsTheComparison) {
    const std::string bytes = Pattern(4 * kMiB);
    t.Write("p/f", bytes);
    t.Write("s/f", bytes);
    Watcher watcher;
    watcher.stop = true;
    const ContentComparison found = Compare("f", bytes.size(), &watcher);
    EXPECT_EQ(found.verdict, ContentVerdict::Failed);
    EXPECT_EQ(found.error, ECANCELED);
    EXPECT_EQ(watcher.calls, 1);
}

// Checking a backup leaves it as it was: not even the time of last access changes.
TEST_F(PosixContent, ReadingLeavesTheAccessTimeAlone) {
    t.Write("p/f", "same");
    t.Write("s/f", "same");
    Age("p/f");
    struct stat before, after;
    ASSERT_EQ(stat((t / "p/f").c_str(), &before), 0);
    EXPECT_EQ(Compare("f", 4).verdict, ContentVerdict::Same);
    ASSERT_EQ(stat((t / "p/f").c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
}

// Runs `compare` as the user nobody in a child process (root reads every file whatever its
// bits), or here when the tests do not run as root.
ContentComparison AsSomeoneElse(const std::function<ContentComparison()>& compare) {
    if (geteuid() != 0) {
        return compare();
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ContentComparison found{ContentVerdict::Failed, -1, false};
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            found = compare();
        }
        const bool written = write(pipeEnds[1], &found, sizeof found) == sizeof found;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    ContentComparison found{ContentVerdict::Failed, -2, false};
    if (read(pipeEnds[0], &found, sizeof found) != sizeof found) {
        ADD_FAILURE() << "the child said nothing";
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return found;
}

// A file the user may not read fails with the system's reason; one the user may read but
// does not own (so the access time may not be held still) is compared all the same.
TEST_F(PosixContent, ReadPermission) {
    ASSERT_EQ(chmod(t.Path().c_str(), 0755), 0);
    for (const char* folder : {"p", "s"}) {
        ASSERT_EQ(chmod((t / folder).c_str(), 0755), 0);
    }
    t.Write("p/shut", "abc");
    t.Write("s/shut", "abc");
    t.Write("p/open", "abc");
    t.Write("s/open", "abc");
    ASSERT_EQ(chmod((t / "s/shut").c_str(), 0), 0);
    ASSERT_EQ(chmod((t / "p/open").c_str(), 0644), 0);
    ASSERT_EQ(chmod((t / "s/open").c_str(), 0644), 0);

    const ContentComparison shut = AsSomeoneElse([&] { return Compare("shut", 3); });
    EXPECT_EQ(shut.verdict, ContentVerdict::Failed);
    EXPECT_EQ(shut.error, EACCES);
    EXPECT_TRUE(shut.inSecond);
    if (geteuid() == 0) {
        EXPECT_EQ(AsSomeoneElse([&] { return Compare("open", 3); }).verdict, ContentVerdict::Same);
    }
}

TEST_F(PosixContent, OneFileReachedTwiceIsTheSame) {
    t.Write("p/f", "abc");
    ASSERT_EQ(link((t / "p/f").c_str(), (t / "s/f").c_str()), 0);
    EXPECT_EQ(Compare("f", 3).verdict, ContentVerdict::Same);
}

}  // namespace
}  // namespace parvex
