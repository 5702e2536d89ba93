#include "tests/support/FuseImage.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace parvex::test {
namespace {

// mkfs and mount helpers live in sbin, which a plain user's PATH may leave out.
std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = std::string(path ? path : "") + ":/usr/local/sbin:/usr/sbin:/sbin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The tool's exit status, or -1 when it could not be started or did not exit. Its output goes
// to /dev/null: fusefat chatters on standard output even when all is well.
int Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// FUSE daemons detach on their own schedule, so mounting and unmounting are waited for by
// looking, within a bound that only a broken daemon reaches.
template <class Done>
bool WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A folder is a mount point when it sits on another device than its parent. A dead daemon's
// mount point cannot even be looked at, and counts as mounted: it still needs unmounting.
bool IsMountPoint(const std::string& folder, const std::string& parent) {
    struct stat inner, outer;
    if (stat(parent.c_str(), &outer) != 0) {
        return false;
    }
    return stat(folder.c_str(), &inner) != 0 || inner.st_dev != outer.st_dev;
}

std::string Failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Attaches the image to a free loop device that the kernel detaches by itself once the last
// holder closes it, so a test that dies leaves no loop device behind for long.
int AttachLoop(const std::string& image, std::string& device, std::string& why) {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        why = Failed("cannot open /dev/loop-control");
        return -1;
    }
    const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
    int loop = -1;
    // Another process may take the free device between the asking and the attaching.
    for (int attempt = 0; backing >= 0 && loop < 0 && attempt < 16; ++attempt) {
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            why = Failed("no free loop device");
            break;
        }
        device = "/dev/loop" + std::to_string(number);
        loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            why = Failed("cannot open " + device);
            break;
        }
        loop_config config{};
        config.fd = static_cast<std::uint32_t>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
            const bool taken = errno == EBUSY;
            why = Failed("cannot attach the image to " + device);
            close(loop);
            loop = -1;
            if (!taken) {
                break;
            }
        }
    }
    if (backing < 0) {
        why = Failed("cannot open the image");
    } else {
        close(backing);  // the loop device holds its own reference
    }
    close(control);
    return loop;
}

}  // namespace

const char* KindName(ImageKind kind) {
    return kind == ImageKind::Fat ? "FAT32" : "exFAT";
}

FuseImage::FuseImage(ImageKind kind, std::uint64_t bytes)
    : kind_(kind), image_(temp_ / "image"), root_(temp_ / "root") {
    mounted_ = Mount(bytes);
}

FuseImage::~FuseImage() {
    if (mounted_) {
        Unmount();
    }
    if (loop_ >= 0) {
        close(loop_);
    }
}

bool FuseImage::Mount(std::uint64_t bytes) {
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        skipReason_ = Failed("cannot open /dev/fuse");
        return false;
    }
    close(fuse);

    const bool fat = kind_ == ImageKind::Fat;
    const std::string mkfs = FindTool(fat ? "mkfs.vfat" : "mkfs.exfat");
    const std::string mounter = FindTool(fat ? "fusefat" : "mount.exfat-fuse");
    if (mkfs.empty() || mounter.empty() ||
        (FindTool("fusermount3").empty() && FindTool("fusermount").empty())) {
        skipReason_ = std::string("a tool to make or mount ") + KindName(kind_) +
                      " images is missing (scripts/install-deps installs them)";
        return false;
    }

    const int fd = open(image_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    if (!sized || mkdir(root_.c_str(), 0755) != 0) {
        skipReason_ = Failed("cannot lay out the image in " + temp_.Path());
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    close(fd);

    const int made = fat ? Run({mkfs, "-F", "32", image_}) : Run({mkfs, image_});
    if (made != 0) {
        skipReason_ = mkfs + " failed with status " + std::to_string(made);
        return false;
    }

    // fusefat is read-only unless told otherwise.
    std::vector<std::string> mount = {mounter, "-o", "rw+", image_, root_};
    if (!fat) {
        std::string device;
        loop_ = AttachLoop(image_, device, skipReason_);
        if (loop_ < 0) {
            return false;
        }
        mount = {mounter, device, root_};
    }
    const int mounted = Run(mount);
    if (mounted != 0) {
        skipReason_ = mounter + " failed with status " + std::to_string(mounted);
        return false;
    }
    if (!WaitUntil([this] { return IsMountPoint(root_, temp_.Path()); })) {
        skipReason_ = mounter + " exited but the file system did not show up within 10 s";
        Unmount();  // in case it shows up later
        return false;
    }
    return true;
}

void FuseImage::Unmount() {
    std::string fusermount = FindTool("fusermount3");
    if (fusermount.empty()) {
        fusermount = FindTool("fusermount");
    }
    // A file a test left open keeps the mount busy; detaching still lets the folder go.
    if (Run({fusermount, "-u", root_}) != 0) {
        Run({fusermount, "-u", "-z", root_});
    }
    WaitUntil([this] { return !IsMountPoint(root_, temp_.Path()); });
}

}  // namespace parvex::test
