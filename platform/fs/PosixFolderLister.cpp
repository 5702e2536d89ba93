/*
 * Opens folders by path, or by name under an open parent, and hands their entries to a sink one at
 * a time. Both ways of opening end in Identify, which stores the descriptor with the device and
 * inode numbers. List reads raw entries from that descriptor, drops what the filter skips and lets
 * Deliver classify the others. The descriptor stays open until Close, and a parent must still be
 * open when a child is opened through it.
 */
#include "platform/fs/PosixFolderLister.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parvex::fs {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kListBufferSize = 64 * 1024;

int Descriptor(const OpenFolder& folder) {
    return static_cast<int>(folder.handle);
}

// Takes over `fd`: it ends up in `out` or, on failure, is closed here, so callers never close it.
int Identify(int fd, OpenFolder& out) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    out.handle = fd;
    out.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
}

// Classifies one listed entry and delivers it. Returns 0, or the errno of a stat that failed
// for another reason than the entry having vanished since the listing named it.
int Deliver(int dirFd, const dirent64& entry, std::string_view name, EntrySink& sink) {
    struct statx st;
    switch (entry.d_type) {
        case DT_DIR:
            sink.Add(name, true, 0);
            return 0;
        case DT_REG:
            if (statx(dirFd, entry.d_name, AT_SYMLINK_NOFOLLOW, STATX_SIZE, &st) == 0) {
                sink.Add(name, false, st.stx_size);
                return 0;
            }
            break;
        default:
            // Links, unknown types and special files: follow links; a link that leads nowhere
            // (or nowhere we may look) is a file with the link's own size.
            if (statx(dirFd, entry.d_name, 0, STATX_TYPE | STATX_SIZE, &st) == 0 ||
                statx(dirFd, entry.d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &st) ==
                    0) {
                const bool isFolder = S_ISDIR(st.stx_mode);
                sink.Add(name, isFolder, isFolder ? 0 : st.stx_size);
                return 0;
            }
            break;
    }
    // Reached only after a failed statx, so errno still holds that call's reason.
    if (errno == ENOENT) {
        return 0;  // removed while we listed: it no longer exists on this side
    }
    // Saved before the sink runs, since its calls may change errno. The entry is still delivered,
    // as a file of size 0.
    const int error = errno;
    sink.Add(name, false, 0);
    return error;
}

}  // namespace

int OpenFolderByPath(const std::string& path, int& error) {
    error = 0;
    if (path.find('\0') != std::string::npos) {
        error = EINVAL;  // the kernel would silently cut the path at the NUL
        return -1;
    }
    int fd = path.size() < PATH_MAX ? open(path.c_str(), kOpenFlags) : -1;
    // A path of PATH_MAX bytes or more was never tried, so errno means nothing for it and the size
    // is tested first.
    if (fd >= 0 || (path.size() < PATH_MAX && errno != ENAMETOOLONG)) {
        error = fd < 0 ? errno : 0;
        return fd;
    }
    fd = open(path.starts_with('/') ? "/" : ".", kOpenFlags);
    // Empty parts are skipped: "/a//b" opens "/", then "a", then "b". Holding one descriptor at a
    // time keeps each call's path short.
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

int PosixFolderLister::OpenRoot(const std::string& path, OpenFolder& out) {
    int error;
    const int fd = OpenFolderByPath(path, error);
    return fd < 0 ? error : Identify(fd, out);
}

int PosixFolderLister::OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out) {
    char buffer[NAME_MAX + 1];
    // The explicit length 2 keeps the NUL in the set of refused characters; the size check leaves
    // room for the terminator.
    if (name.empty() || name.size() > NAME_MAX ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return ENOENT;  // not a name a listing can deliver
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    const int fd = openat(Descriptor(parent), buffer, kOpenFlags);
    return fd < 0 ? errno : Identify(fd, out);
}

int PosixFolderLister::List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) {
    alignas(dirent64) char buffer[kListBufferSize];
    const int fd = Descriptor(folder);
    int firstError = 0;
    for (;;) {
        // Each call continues where the last one ended, so listing the same open folder again
        // finds nothing new.
        const ssize_t filled = getdents64(fd, buffer, sizeof buffer);
        if (filled == 0) {
            return firstError;
        }
        if (filled < 0) {
            return errno;
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + offset);
            // Records vary in length; stepping on before the filter keeps a skipped entry from
            // being read forever.
            offset += entry.d_reclen;
            const std::string_view name(entry.d_name);
            if (filter.Skips(name)) {
                continue;
            }
            const int error = Deliver(fd, entry, name, sink);
            // One bad entry does not end the listing; the first error is returned once all entries
            // are read.
            if (firstError == 0) {
                firstError = error;
            }
        }
    }
}

void PosixFolderLister::Close(OpenFolder& folder) {
    if (folder.IsOpen()) {
        close(Descriptor(folder));
        // The system may reuse the number for another file, so it must not be kept after closing.
        folder.handle = -1;
    }
}

PosixFolderLister& SystemLister() {
    static PosixFolderLister lister;
    return lister;
}

}  // namespace parvex::fs
