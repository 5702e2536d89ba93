// A read-only FUSE mirror of a folder that waits a fixed time before answering every lookup,
// getattr and readdir, and lets the kernel cache nothing: a stand-in for a slow network file
// system, for benchmarks. libfuse's multi-threaded loop serves it, so requests in flight
// overlap: a walker that keeps many requests in flight hides the delay, a sequential one
// waits for every round trip.
//
//   parvex-slowfs [--delay-ms MS] SOURCE MOUNTPOINT [FUSE options, e.g. -f -o max_threads=64]
//
// MS (default 1, may be fractional) is the delay of every lookup, getattr and readdir.
// SIGUSR1 writes to standard error how many such requests came since the last SIGUSR1 and
// how many were in flight at most, and starts counting afresh: how parallel a walker is.

#define FUSE_USE_VERSION 312  // 3.12: max_threads on the command line
#include <fuse3/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int gSource = -1;  // the mirrored folder, opened once; paths resolve relative to it
std::chrono::microseconds gDelay{1000};

// libfuse's paths start with "/"; the root is the source folder itself.
const char* Relative(const char* path) {
    return path[1] == '\0' ? "." : path + 1;
}

std::atomic<long> gRequests{0};
std::atomic<int> gInFlight{0};
std::atomic<int> gMostInFlight{0};

void Wait() {
    gRequests.fetch_add(1, std::memory_order_relaxed);
    const int now = gInFlight.fetch_add(1) + 1;
    for (int most = gMostInFlight.load(); now > most;) {
        if (gMostInFlight.compare_exchange_weak(most, now)) {
            break;
        }
    }
    std::this_thread::sleep_for(gDelay);
    gInFlight.fetch_sub(1);
}

// Runs on a thread of its own, so the report needs no async-signal-safe printing.
void ReportOnSignal(sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) {
            return;
        }
        std::fprintf(stderr, "requests %ld, at most %d in flight\n", gRequests.exchange(0),
                     gMostInFlight.exchange(0));
    }
}

// An open folder and where its reading stands, so the next readdir goes on from there.
struct Folder {
    DIR* stream = nullptr;
    off_t offset = 0;
    dirent* pending = nullptr;  // read, but did not fit in the last reply
};

Folder* FolderOf(fuse_file_info* fi) {
    return reinterpret_cast<Folder*>(fi->fh);
}

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
    // Nothing cached in the kernel: every name and every attribute costs a round trip.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->kernel_cache = 0;
    cfg->use_ino = 1;
    cfg->readdir_ino = 1;
    // Without readdirplus a listing carries no attributes, so a stat after it is a lookup.
    conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    std::thread(ReportOnSignal, signals).detach();
    // Without it the kernel lets one lookup or readdir at a time into each folder.
    if ((conn->capable & FUSE_CAP_PARALLEL_DIROPS) != 0) {
        conn->want |= FUSE_CAP_PARALLEL_DIROPS;
    }
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    Wait();
    return fstatat(gSource, Relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const ssize_t length = readlinkat(gSource, Relative(path), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
    const int fd = openat(gSource, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    auto* folder = new Folder;
    folder->stream = fdopendir(fd);
    if (folder->stream == nullptr) {
        const int error = errno;
        close(fd);
        delete folder;
        return -error;
    }
    fi->fh = reinterpret_cast<std::uint64_t>(folder);
    fi->cache_readdir = 0;  // the kernel keeps no listing either
    fi->keep_cache = 0;
    return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
            fuse_readdir_flags) {
    Wait();
    Folder* folder = FolderOf(fi);
    if (offset != folder->offset) {
        seekdir(folder->stream, offset);
        folder->offset = offset;
        folder->pending = nullptr;
    }
    for (;;) {
        if (folder->pending == nullptr) {
            errno = 0;
            folder->pending = readdir(folder->stream);
            if (folder->pending == nullptr) {
                return errno == 0 ? 0 : -errno;
            }
        }
        const dirent* entry = folder->pending;
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        // Offsets given, so libfuse asks again for each reply and every reply pays the delay.
        if (fill(buffer, entry->d_name, &st, entry->d_off, static_cast<fuse_fill_dir_flags>(0)) !=
            0) {
            return 0;  // reply full; the pending entry goes first next time
        }
        folder->offset = entry->d_off;
        folder->pending = nullptr;
    }
}

int ReleaseDir(const char*, fuse_file_info* fi) {
    Folder* folder = FolderOf(fi);
    closedir(folder->stream);
    delete folder;
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int fd = openat(gSource, Relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t read = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return read < 0 ? -errno : static_cast<int>(read);
}

int Release(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int StatFs(const char*, struct statvfs* st) {
    return fstatvfs(gSource, st) == 0 ? 0 : -errno;
}

int Usage() {
    std::fprintf(stderr, "usage: parvex-slowfs [--delay-ms MS] SOURCE MOUNTPOINT [FUSE options]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--delay-ms") == 0) {
        char* end = nullptr;
        const double ms = std::strtod(argv[arg + 1], &end);
        if (*end != '\0' || ms < 0) {
            return Usage();
        }
        gDelay = std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000));
        arg += 2;
    }
    if (argc - arg < 2) {
        return Usage();
    }
    gSource = open(argv[arg], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (gSource < 0) {
        std::perror(argv[arg]);
        return 1;
    }

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.releasedir = ReleaseDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;

    // Blocked before libfuse starts its threads, so only the reporting thread, started by
    // Init (after libfuse may have forked into the background), takes it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // argv[0], the mount point and any FUSE options follow; the mirror is read-only.
    std::vector<char*> fuseArgs = {argv[0]};
    for (int i = arg + 1; i < argc; ++i) {
        fuseArgs.push_back(argv[i]);
    }
    std::string options = "ro,fsname=parvex-slowfs,subtype=slowfs";
    fuseArgs.push_back(const_cast<char*>("-o"));
    fuseArgs.push_back(options.data());
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
