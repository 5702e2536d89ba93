#pragma once

#include <cstdint>
#include <string>

#include "tests/support/TempTree.h"

namespace parvex::test {

// The file systems backups usually live on. Fat is FAT32.
enum class ImageKind { Fat, ExFat };

// "FAT32" or "exFAT", for test names and messages.
const char* KindName(ImageKind kind);

// A freshly made file-system image in a temporary folder, mounted read-write through FUSE
// (fusefat for FAT; exfat-fuse for exFAT, on a loop device, since it only mounts block devices).
// The kernel's own FAT and exFAT drivers are not needed: kernels built without them still run
// the tests. Unmounted and removed at the end.
//
// When this machine cannot mount it (no usable /dev/fuse, a tool missing, no loop device, the
// mount failing) Mounted() is false and SkipReason() tells why in one line, for GTEST_SKIP().
class FuseImage {
public:
    // `bytes` must leave FAT32 its 65525 clusters: 64 MiB does, with 512-byte clusters.
    explicit FuseImage(ImageKind kind, std::uint64_t bytes = std::uint64_t{64} << 20);
    ~FuseImage();
    FuseImage(const FuseImage&) = delete;
    FuseImage& operator=(const FuseImage&) = delete;

    ImageKind Kind() const { return kind_; }
    bool Mounted() const { return mounted_; }
    const std::string& SkipReason() const { return skipReason_; }
    // The mounted file system's top folder.
    const std::string& Root() const { return root_; }

private:
    bool Mount(std::uint64_t bytes);  // sets skipReason_ when it returns false
    void Unmount();

    ImageKind kind_;
    TempTree temp_;  // holds the image and the mount point
    std::string image_;
    std::string root_;
    int loop_ = -1;  // exFAT's loop device, detached by the kernel once nobody holds it
    bool mounted_ = false;
    std::string skipReason_;
};

}  // namespace parvex::test
