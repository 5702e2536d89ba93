// The FAT and exFAT images that Copy is tested on: that each mounts read-write and goes away
// again, and the ways in which each file system says no that Copy has to cope with. When a
// daemon's answers change, these tests say which assumption no longer holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/FuseImage.h"

namespace parvex::test {

void PrintTo(ImageKind kind, std::ostream* out) {
    *out << KindName(kind);
}

namespace {

constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

// The file-system type /proc/self/mountinfo gives for a mount point, empty when not mounted.
std::string MountType(const std::string& mountPoint) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    for (std::string line; std::getline(mountinfo, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point != mountPoint) {
            continue;
        }
        std::string field;
        while (fields >> field && field != "-") {
        }
        fields >> field;
        return field;
    }
    return {};
}

std::string Parent(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

class FuseImageTest : public testing::TestWithParam<ImageKind> {
protected:
    void SetUp() override {
        if (!image_.Mounted()) {
            GTEST_SKIP() << image_.SkipReason();
        }
        root_ = open(image_.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(root_, 0) << image_.Root() << ": " << std::strerror(errno);
    }
    void TearDown() override {
        if (root_ >= 0) {
            close(root_);
        }
    }

    bool Fat() const { return GetParam() == ImageKind::Fat; }

    int Create(const char* name, const std::string& content = {}) const {
        const int fd = openat(root_, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << name << ": " << std::strerror(errno);
        if (fd >= 0 && !content.empty()) {
            EXPECT_EQ(write(fd, content.data(), content.size()),
                      static_cast<ssize_t>(content.size()));
        }
        return fd;
    }

    std::string Read(const char* name) const {
        std::ifstream in(image_.Root() + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    FuseImage image_{GetParam()};
    int root_ = -1;
};

TEST_P(FuseImageTest, MountsTheRightFileSystemReadWrite) {
    struct stat inside, outside;
    ASSERT_EQ(fstat(root_, &inside), 0);
    ASSERT_EQ(stat(Parent(image_.Root()).c_str(), &outside), 0);
    EXPECT_NE(inside.st_dev, outside.st_dev);
    EXPECT_EQ(MountType(image_.Root()), Fat() ? "fuse.fusefat" : "fuseblk");

    const int fd = Create("notes.txt", "kept across a close");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(close(fd), 0);
    EXPECT_EQ(Read("notes.txt"), "kept across a close");
    EXPECT_EQ(fpathconf(root_, _PC_FILESIZEBITS), 32);
}

// Names FAT and exFAT cannot hold are refused outright, though not with the EINVAL the kernel's
// own drivers give; and neither keeps Unix modes or links.
TEST_P(FuseImageTest, RefusesWhatItCannotHold) {
    errno = 0;
    EXPECT_LT(openat(root_, "a:b", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644), 0);
    EXPECT_EQ(errno, Fat() ? EPERM : ENOENT);
    EXPECT_NE(faccessat(root_, "a:b", F_OK, 0), 0);

    const int fd = Create("file");
    ASSERT_GE(fd, 0);
    struct stat before, after;
    ASSERT_EQ(fstat(fd, &before), 0);
    errno = 0;
    const int chmodded = fchmod(fd, 0600);
    if (Fat()) {
        EXPECT_EQ(chmodded, -1);
        EXPECT_EQ(errno, ENOSYS);
    } else {
        EXPECT_EQ(chmodded, 0);  // and nothing changes
    }
    ASSERT_EQ(fstat(fd, &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    close(fd);

    errno = 0;
    EXPECT_EQ(linkat(root_, "file", root_, "hard", 0), -1);
    EXPECT_EQ(errno, EPERM);
    errno = 0;
    EXPECT_EQ(symlinkat("file", root_, "soft"), -1);
    EXPECT_EQ(errno, ENOSYS);
}

// These daemons speak the FUSE 2 protocol, which has no rename flags: RENAME_NOREPLACE only
// works where the kernel itself sees the name taken. A plain rename replaces.
TEST_P(FuseImageTest, RenamesWithoutFlags) {
    close(Create("old", "old"));
    close(Create("new", "new"));

    errno = 0;
    EXPECT_EQ(renameat2(root_, "new", root_, "old", RENAME_NOREPLACE), -1);
    EXPECT_EQ(errno, EEXIST);
    errno = 0;
    EXPECT_EQ(renameat2(root_, "new", root_, "free", RENAME_NOREPLACE), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NE(faccessat(root_, "free", F_OK, 0), 0);

    ASSERT_EQ(renameat(root_, "new", root_, "old"), 0);
    EXPECT_EQ(Read("old"), "new");
    EXPECT_NE(faccessat(root_, "new", F_OK, 0), 0);
}

// Times lose their nanoseconds on both, and FAT rounds seconds down to even ones.
TEST_P(FuseImageTest, KeepsTimesToItsGranularity) {
    const int fd = Create("dated");
    ASSERT_GE(fd, 0);
    const struct timespec times[2] = {{1000000001, 500}, {1000000001, 500}};
    EXPECT_EQ(futimens(fd, times), 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, Fat() ? 1000000000 : 1000000001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    close(fd);
}

// A size of 4 GiB does not fit a FAT32 file, yet fusefat reports success and leaves the file
// empty: a copy has to check the size it got. exFAT runs out of room on the small image first.
TEST_P(FuseImageTest, NeverKeepsFourGiB) {
    const int fd = Create("big", "data");
    ASSERT_GE(fd, 0);
    errno = 0;
    const int truncated = ftruncate(fd, kFourGiB);
    if (Fat()) {
        EXPECT_EQ(truncated, 0);
    } else {
        EXPECT_EQ(truncated, -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, Fat() ? 0 : 4);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FuseImageTest, testing::Values(ImageKind::Fat, ImageKind::ExFat),
                         [](const testing::TestParamInfo<ImageKind>& info) {
                             return KindName(info.param);
                         });

// The mount and its folder go at the end, even with a file still open inside.
TEST(FuseImage, LeavesNothingBehind) {
    for (ImageKind kind : {ImageKind::Fat, ImageKind::ExFat}) {
        SCOPED_TRACE(KindName(kind));
        std::string root;
        int fd = -1;
        {
            FuseImage image(kind);
            if (!image.Mounted()) {
                GTEST_SKIP() << image.SkipReason();
            }
            root = image.Root();
            fd = open((root + "/open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
        }
        EXPECT_EQ(MountType(root), "");
        EXPECT_NE(access(Parent(root).c_str(), F_OK), 0);
        close(fd);
    }
}

}  // namespace
}  // namespace parvex::test
