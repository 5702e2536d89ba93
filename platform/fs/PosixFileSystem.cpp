#include "platform/fs/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace parvex::fs {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kListBufferSize = 64 * 1024;

int Fd(const OpenFolder& folder) {
    return static_cast<int>(folder.handle);
}

FolderId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int Identify(int fd, OpenFolder& out) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    out.handle = fd;
    out.id = IdOf(st);
    out.attributes = {static_cast<std::uint32_t>(st.st_mode & 07777),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec),
                      static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    return 0;
}

// A name from the engine as the kernel takes it: NUL-terminated, one path component.
bool ToName(std::string_view name, char (&buffer)[NAME_MAX + 1]) {
    if (name.empty() || name.size() > NAME_MAX ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return false;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return true;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string TemporaryName() {
    static std::atomic<unsigned> serial = 0;
    static const unsigned seed = std::random_device{}();
    return ".parvex-copy-" + std::to_string(getpid()) + "-" + std::to_string(seed) + "-" +
           std::to_string(++serial);
}

// Copies the data of `in` into `out`: in the kernel where it can, else through a buffer.
int CopyData(int in, int out) {
    for (;;) {
        const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return 0;
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                break;
            }
            return errno;
        }
    }
    // Whatever copy_file_range took of the source already sits in `out` at the same offset.
    auto buffer = std::make_unique_for_overwrite<char[]>(1 << 20);
    for (;;) {
        const ssize_t got = read(in, buffer.get(), 1 << 20);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                write(out, buffer.get() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            done += put;
        }
    }
}

// Puts the finished temporary file in place. Without replacing, the name must still be free
// at that moment, whatever appeared there since the copy began.
int Publish(int folder, const char* temporary, const char* name, CopyMode mode) {
    if (mode == CopyMode::Replace) {
        return renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
    }
    if (renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without no-replace renames: a hard link fails just as well on a taken name.
    if (linkat(folder, temporary, folder, name, 0) != 0) {
        return errno;
    }
    unlinkat(folder, temporary, 0);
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
    if (errno == ENOENT) {
        return 0;  // removed while we listed: it no longer exists on this side
    }
    const int error = errno;
    sink.Add(name, false, 0);
    return error;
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

int PosixFileSystem::OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return ENOENT;  // not a name a listing can deliver
    }
    const int fd = openat(Fd(parent), buffer, kOpenFlags);
    return fd < 0 ? errno : Identify(fd, out);
}

int PosixFileSystem::List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) {
    alignas(dirent64) char buffer[kListBufferSize];
    const int fd = Fd(folder);
    int firstError = 0;
    for (;;) {
        const ssize_t filled = getdents64(fd, buffer, sizeof buffer);
        if (filled == 0) {
            return firstError;
        }
        if (filled < 0) {
            return errno;
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry.d_reclen;
            const std::string_view name(entry.d_name);
            if (filter.Skips(name)) {
                continue;
            }
            const int error = Deliver(fd, entry, name, sink);
            if (firstError == 0) {
                firstError = error;
            }
        }
    }
}

void PosixFileSystem::Close(OpenFolder& folder) {
    if (folder.IsOpen()) {
        close(Fd(folder));
        folder.handle = -1;
    }
}

int PosixFileSystem::MakeFolder(const OpenFolder& parent, std::string_view name) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return EINVAL;
    }
    // Made private; the copy gives it the source folder's bits once its content is in.
    return mkdirat(Fd(parent), buffer, 0700) == 0 ? 0 : errno;
}

int PosixFileSystem::CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                              std::string_view toName, CopyMode mode) {
    char sourceName[NAME_MAX + 1], destinationName[NAME_MAX + 1];
    if (!ToName(name, sourceName) || !ToName(toName, destinationName)) {
        return EINVAL;
    }
    const int destinationFolder = Fd(to);
    Descriptor in(openat(Fd(from), sourceName, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat source;
    if (!in || fstat(in.get(), &source) != 0) {
        return errno;
    }
    if (S_ISDIR(source.st_mode)) {
        return EISDIR;
    }
    struct stat existing;
    const bool exists = fstatat(destinationFolder, destinationName, &existing, 0) == 0;
    if (exists && mode == CopyMode::CreateOnly) {
        return EEXIST;
    }
    if (exists && IdOf(existing) == IdOf(source)) {
        return 0;  // source and destination are one file: it is already there
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }

    std::string temporary;
    Descriptor out;
    for (int attempt = 0; !out && attempt < 100; ++attempt) {
        temporary = TemporaryName();
        out = Descriptor(openat(destinationFolder, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out && errno != EEXIST) {
            return errno;
        }
    }
    if (!out) {
        return EEXIST;
    }
    int error = CopyData(in.get(), out.get());
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (error == 0 &&
        (fchmod(out.get(), source.st_mode & 07777) != 0 || futimens(out.get(), times) != 0)) {
        error = errno;
    }
    // Before an old file is replaced, the new content must be on the disk.
    if (error == 0 && exists && fsync(out.get()) != 0) {
        error = errno;
    }
    if (error == 0 && close(out.Release()) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = Publish(destinationFolder, temporary.c_str(), destinationName, mode);
    }
    if (error != 0) {
        unlinkat(destinationFolder, temporary.c_str(), 0);
    }
    return error;
}

int PosixFileSystem::SetFolderAttributes(const OpenFolder& folder,
                                         const FolderAttributes& attributes) {
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(attributes.modifiedSeconds),
                                       static_cast<long>(attributes.modifiedNanoseconds)}};
    if (fchmod(Fd(folder), attributes.mode & 07777) != 0 || futimens(Fd(folder), times) != 0) {
        return errno;
    }
    return 0;
}

PosixFileSystem& SystemFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace parvex::fs
