#include "platform/fs/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/PosixFileSystemType.h"
#include "platform/fs/PosixNames.h"

namespace parvex::fs {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kListBufferSize = 64 * 1024;

// What the open that made `fd` found out is as fresh as the folder can be: a network file
// system revalidates a folder when it is opened, and its identity never changes. Asking it again
// (a plain fstat) cost a round trip to the server for every folder.
int Identify(int fd, OpenFolder& out) {
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MODE | STATX_INO | STATX_MTIME,
              &st) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    out.handle = fd;
    out.id = {static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)),
              static_cast<std::uint64_t>(st.stx_ino)};
    out.attributes = {static_cast<std::uint32_t>(st.stx_mode & 07777),
                      static_cast<std::int64_t>(st.stx_mtime.tv_sec),
                      static_cast<std::uint32_t>(st.stx_mtime.tv_nsec)};
    return 0;
}

// What a listed entry turned out to be; `error` when that could not be found out.
struct Examined {
    int error = 0;
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;
};

Examined FromStat(const struct statx& st, bool throughLink) {
    if (S_ISDIR(st.stx_mode)) {
        return {0, throughLink ? EntryKind::LinkedFolder : EntryKind::Folder, 0};
    }
    return {0, EntryKind::File, st.stx_size};
}

// What a symbolic link leads to; the link itself, as a file of its own size, only where it
// leads nowhere (no target, or links that go round). A target that exists but may not be
// examined (EACCES, EIO) is unknown, and reported as such: its size was never measured.
Examined ThroughLink(int dirFd, const char* name, const struct statx* own) {
    struct statx target;
    if (statx(dirFd, name, 0, STATX_TYPE | STATX_SIZE, &target) == 0) {
        return FromStat(target, true);
    }
    if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
        return {errno};
    }
    struct statx st;
    if (!own) {
        if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &st) != 0) {
            return {errno};
        }
        own = &st;
    }
    return {0, EntryKind::File, own->stx_size};
}

// Any entry by its name alone: one stat, two for a link.
Examined ByName(int dirFd, const char* name) {
    struct statx st;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &st) != 0) {
        return {errno};
    }
    return S_ISLNK(st.stx_mode) ? ThroughLink(dirFd, name, &st) : FromStat(st, false);
}

// Classifies one listed entry with as few stats as its listed type allows. A folder needs
// none, and with Detail::Kinds neither does a file, unless `confirm` asks to make sure that
// this folder's entries can be examined at all.
Examined Classify(int dirFd, const dirent64& entry, bool confirm, Detail detail) {
    struct statx st;
    const char* name = entry.d_name;
    switch (entry.d_type) {
        case DT_DIR:
            if (confirm && statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
                return {errno};
            }
            return {0, EntryKind::Folder, 0};
        case DT_LNK:
            return ThroughLink(dirFd, name, nullptr);
        case DT_UNKNOWN:
            return ByName(dirFd, name);
        default:
            // Files, and devices, pipes and sockets, which are files too; none is a link.
            if (detail == Detail::Kinds) {
                if (confirm && statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
                    return {errno};
                }
                return {0, EntryKind::File, kUnknownSize};
            }
            if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &st) != 0) {
                // The listing says it is a file; a size it cannot give is asked for, and its
                // failure reported, only where the walk needs it, as with Detail::Kinds.
                if (errno == ENOENT || (confirm && errno == EACCES)) {
                    return {errno};
                }
                return {0, EntryKind::File, kUnknownSize};
            }
            return FromStat(st, false);
    }
}

}  // namespace

// Opens a folder by path for listing; a path too long for one call is walked a name at a
// time. Returns a descriptor, or -1 with `error` set.
static int OpenFolderByPath(const std::string& path, int& error) {
    error = 0;
    if (path.find('\0') != std::string::npos) {
        error = EINVAL;  // the kernel would silently cut the path at the NUL
        return -1;
    }
    int fd = path.size() < PATH_MAX ? open(path.c_str(), kOpenFlags) : -1;
    if (fd >= 0 || (path.size() < PATH_MAX && errno != ENAMETOOLONG)) {
        error = fd < 0 ? errno : 0;
        return fd;
    }
    fd = open(path.starts_with('/') ? "/" : ".", kOpenFlags);
    for (std::size_t start = 0; fd >= 0 && start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            const std::string name = path.substr(start, end - start);
            const int next = openat(fd, name.c_str(), kOpenFlags);
            close(fd);
            fd = next;
        }
        start = end + 1;
    }
    error = fd < 0 ? errno : 0;
    return fd;
}

int PosixFileSystem::OpenRoot(const std::string& path, OpenFolder& out) {
    int error;
    const int fd = OpenFolderByPath(path, error);
    return fd < 0 ? error : Identify(fd, out);
}

int PosixFileSystem::OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                               Links links) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return ENOENT;  // not a name a listing can deliver
    }
    if (links == Links::Follow) {
        const int fd = openat(Fd(parent), buffer, kOpenFlags);
        return fd < 0 ? errno : Identify(fd, out);
    }
    const int fd = openat(Fd(parent), buffer, kOpenFlags | O_NOFOLLOW);
    if (fd >= 0) {
        return Identify(fd, out);
    }
    const int error = errno;
    struct stat st;
    const bool link = (error == ELOOP || error == ENOTDIR) &&
                      fstatat(Fd(parent), buffer, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(st.st_mode);
    return link ? kLinkInTheWay : error;
}

int PosixFileSystem::List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
                          Detail detail) {
    alignas(dirent64) char buffer[kListBufferSize];
    const int fd = Fd(folder);
    // A folder that may be read but not searched gives names whose entries cannot be examined:
    // it counts as empty. Until one entry has been examined (or the folder's bits let everyone
    // search it), a refusal is taken as the folder's, and a subfolder is checked as well.
    bool searchable = (folder.attributes.mode & 0111) == 0111;
    for (;;) {
        const ssize_t filled = getdents64(fd, buffer, sizeof buffer);
        if (filled == 0) {
            return 0;
        }
        if (filled < 0) {
            return errno;
        }
        for (ssize_t offset = 0; offset < filled;) {
            // Asked at every entry: on a slow file system each examination may wait.
            if (sink.Stopping()) {
                return ECANCELED;
            }
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry.d_reclen;
            const std::string_view name(entry.d_name);
            if (filter.Skips(folder.id, name)) {
                continue;
            }
            const Examined examined = Classify(fd, entry, !searchable, detail);
            if (examined.error == ENOENT) {
                continue;  // removed while we listed: it no longer exists on this side
            }
            if (examined.error == EACCES && !searchable) {
                return EACCES;
            }
            if (examined.error != 0) {
                sink.Unexamined(name, examined.error);
                continue;
            }
            searchable = true;
            sink.Add(name, examined.kind, examined.size);
        }
    }
}

int PosixFileSystem::Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                             std::uint64_t& size) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return ENOENT;  // not a name a listing can deliver
    }
    // As a listing would: a link to a folder is a linked folder.
    const Examined examined = ByName(Fd(folder), buffer);
    if (examined.error == 0) {
        kind = examined.kind;
        size = examined.size;
    }
    return examined.error;
}

bool PosixFileSystem::RequestsWait(const OpenFolder& folder) {
    return TypeOf(Fd(folder)).requestsWait;
}

bool PosixFileSystem::ThreadReadFromDisk() {
    thread_local long blocksBefore = 0;
    struct rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) != 0) {
        return false;
    }
    const bool read = usage.ru_inblock > blocksBefore;
    blocksBefore = usage.ru_inblock;
    return read;
}

bool PosixFileSystem::SpinningDisk(const OpenFolder& folder) {
    return OnSpinningDisk(Fd(folder));
}

// Every descriptor below `limit` that is open now: poll marks the closed ones as invalid.
static std::size_t OpenDescriptors(std::size_t limit) {
    std::vector<pollfd> all(limit);
    for (std::size_t fd = 0; fd < limit; ++fd) {
        all[fd].fd = static_cast<int>(fd);
    }
    if (poll(all.data(), all.size(), 0) < 0) {
        return limit;
    }
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [](const pollfd& p) { return !(p.revents & POLLNVAL); }));
}

std::size_t PosixFileSystem::OpenFolderLimit() {
    constexpr std::size_t kMost = 1024;  // plenty for speed; more only costs the kernel memory
    constexpr std::size_t kSpare = 6;    // for the files a copy opens, and whatever else runs
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMost;
    }
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    // Descriptors far above the limit we would use are not worth a look.
    const std::size_t used = OpenDescriptors(std::min<std::size_t>(allowed, 4096));
    const std::size_t available = allowed > used + kSpare ? allowed - used - kSpare : 0;
    return std::clamp<std::size_t>(available, 2, kMost);
}

void PosixFileSystem::Close(OpenFolder& folder) {
    if (folder.IsOpen()) {
        close(Fd(folder));
        folder.handle = -1;
    }
}

PosixFileSystem& SystemFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace parvex::fs
