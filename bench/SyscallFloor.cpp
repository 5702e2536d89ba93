// The floor under any comparison of two trees on Linux: the system calls that find out what a
// comparison must know, and nothing else, one tree a thread. Each folder is opened, identified
// (device and inode, for cycles), listed to its end and closed; each file is examined for its
// size. No names are kept, matched or sorted. A comparison cannot take less than this run
// takes on the same pair, on a machine whose two cores each walk one tree. With --kinds the
// files are not examined: what a tree facing an empty folder needs, whose files are only
// counted.
//
//   parvex-syscall-floor [--kinds] PRIMARY SECONDARY

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

namespace {

bool sizes = true;

struct Counts {
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

void Walk(int fd, Counts& counts) {
    struct statx st;
    statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MODE | STATX_INO | STATX_MTIME, &st);
    ++counts.folders;
    alignas(dirent64) char buffer[64 * 1024];
    for (;;) {
        const ssize_t filled = getdents64(fd, buffer, sizeof buffer);
        if (filled <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry.d_reclen;
            if (entry.d_name[0] == '.') {
                continue;
            }
            if (entry.d_type == DT_DIR) {
                const int child = openat(fd, entry.d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (child >= 0) {
                    Walk(child, counts);
                }
            } else if (!sizes) {
                ++counts.files;
            } else if (statx(fd, entry.d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &st) ==
                       0) {
                ++counts.files;
                counts.bytes += st.stx_size;
            }
        }
    }
    close(fd);
}

void WalkRoot(const char* root, Counts& counts) {
    const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Walk(fd, counts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--kinds") {
        sizes = false;
        ++argv;
        --argc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: parvex-syscall-floor [--kinds] PRIMARY SECONDARY\n");
        return 2;
    }
    Counts primary, secondary;
    std::thread other([&] { WalkRoot(argv[2], secondary); });
    WalkRoot(argv[1], primary);
    other.join();
    std::printf("Primary: %llu folders, %llu files; Secondary: %llu folders, %llu files\n",
                static_cast<unsigned long long>(primary.folders),
                static_cast<unsigned long long>(primary.files),
                static_cast<unsigned long long>(secondary.folders),
                static_cast<unsigned long long>(secondary.files));
    return 0;
}
