#include "platform/fs/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/fs/DescentPath.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/PosixFolderLister.h"

namespace parvex::fs {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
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

FolderId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Opens the folder that holds `path` and gives the last name in it.
Descriptor OpenParent(const std::string& path, std::string& name, int& error) {
    const std::size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    return Descriptor(OpenFolderByPath(folder, error));
}

std::string TemporaryName() {
    static std::atomic<unsigned> serial = 0;
    static const unsigned seed = std::random_device{}();
    return ".parvex-copy-" + std::to_string(getpid()) + "-" + std::to_string(seed) + "-" +
           std::to_string(++serial);
}

// Copies the data of `in` into `out`: in the kernel where it can, else through a buffer.
int CopyData(int in, int out) {
    bool kernelCopy = true;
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
                kernelCopy = false;
                break;
            }
            return errno;
        }
    }
    if (kernelCopy) {
        return 0;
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

// The file copy itself, between open folders. The content goes to a temporary file beside
// the destination, which replaces the destination only when complete.
int CopyFileAt(int sourceFolder, const std::string& sourceName, int destinationFolder,
               const std::string& destinationName) {
    Descriptor in(openat(sourceFolder, sourceName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat source;
    if (!in || fstat(in.get(), &source) != 0) {
        return errno;
    }
    if (S_ISDIR(source.st_mode)) {
        return EISDIR;
    }
    struct stat existing;
    const bool replacing = fstatat(destinationFolder, destinationName.c_str(), &existing, 0) == 0;
    if (replacing && IdOf(existing) == IdOf(source)) {
        return 0;  // source and destination are one file: it is already there
    }
    if (replacing && S_ISDIR(existing.st_mode)) {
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
    if (error == 0) {
        error = InjectedFault(Operation::WriteData, destinationName);
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (error == 0 &&
        (fchmod(out.get(), source.st_mode & 07777) != 0 || futimens(out.get(), times) != 0)) {
        error = errno;
    }
    // Before an old file is replaced, the new content must be on the disk.
    if (error == 0 && replacing && fsync(out.get()) != 0) {
        error = errno;
    }
    if (error == 0 && close(out.Release()) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = InjectedFault(Operation::Rename, destinationName);
    }
    if (error == 0 && renameat(destinationFolder, temporary.c_str(), destinationFolder,
                               destinationName.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlinkat(destinationFolder, temporary.c_str(), 0);
    }
    return error;
}

int Fd(const OpenFolder* folder) {
    return folder ? static_cast<int>(folder->handle) : -1;
}

struct Entry {
    std::string name;
    unsigned char type;
};

// The entries of a folder, but for names beginning with a full stop, in listing order.
int ReadEntries(int folder, const std::string& name, std::vector<Entry>& entries) {
    if (const int fault = InjectedFault(Operation::ListFolder, name)) {
        return fault;
    }
    Descriptor own(openat(folder, ".", kFolderFlags));  // its own offset, from the start
    if (!own) {
        return errno;
    }
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t filled = getdents64(own.get(), buffer, sizeof buffer);
        if (filled <= 0) {
            return filled == 0 ? 0 : errno;
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry.d_reclen;
            if (entry.d_name[0] != '.') {
                entries.push_back({entry.d_name, entry.d_type});
            }
        }
    }
}

bool IsFolderAt(int folder, const Entry& entry) {
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) {
        return entry.type == DT_DIR;
    }
    struct stat st;
    return fstatat(folder, entry.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

int MakeFolderAt(int parent, const std::string& name) {
    if (const int fault = InjectedFault(Operation::CreateFolder, name)) {
        return fault;
    }
    return mkdirat(parent, name.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat st;
    if (path.find('\0') == std::string::npos && stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (errno != ENAMETOOLONG) {
        return false;
    }
    int error;
    return static_cast<bool>(Descriptor(OpenFolderByPath(path, error)));
}

int CopyFile(const std::string& source, const std::string& destination) {
    std::string sourceName, destinationName;
    int error;
    const Descriptor sourceFolder = OpenParent(source, sourceName, error);
    if (!sourceFolder) {
        return error;
    }
    const Descriptor destinationFolder = OpenParent(destination, destinationName, error);
    if (!destinationFolder) {
        return error;
    }
    return CopyFileAt(sourceFolder.get(), sourceName, destinationFolder.get(), destinationName);
}

bool CopyFolder(const std::string& source, const std::string& destination) {
    bool complete = true;
    {
        std::string name;
        int error;
        const Descriptor parent = OpenParent(destination, name, error);
        complete = parent && MakeFolderAt(parent.get(), name) == 0;
    }
    // The two walks keep 128 folders open each, well inside the usual limit of 1024.
    DescentPath from(SystemLister(), source, 128), to(SystemLister(), destination, 128);
    if (from.Start() != 0 || to.Start() != 0) {
        return false;
    }
    if (from.TopId() == to.TopId()) {
        return complete;  // one folder: everything is already where it should be
    }
    // Every destination folder of this copy; met in the source, it is the copy itself.
    std::unordered_set<FolderId, FolderIdHash> destinations = {to.TopId()};

    struct Frame {
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> frames(1);
    int error;
    if (ReadEntries(Fd(from.Top(error)), source, frames.back().entries) != 0) {
        complete = false;
    }
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.entries.size()) {
            frames.pop_back();
            if (!frames.empty()) {
                from.Leave();
                to.Leave();
            }
            continue;
        }
        const Entry entry = frame.entries[frame.next++];
        const int sourceFd = Fd(from.Top(error));
        const int destinationFd = sourceFd < 0 ? -1 : Fd(to.Top(error));
        if (destinationFd < 0) {
            complete = false;
            continue;
        }
        if (!IsFolderAt(sourceFd, entry)) {
            complete = CopyFileAt(sourceFd, entry.name, destinationFd, entry.name) == 0 && complete;
            continue;
        }
        // A link back up the source (ELOOP) is a cycle: that part cannot be copied.
        const int entered = from.Enter(entry.name);
        if (entered == 0 && destinations.contains(from.TopId())) {
            from.Leave();  // the copy itself, met inside its source
            continue;
        }
        // Created even when the source cannot be entered: it stands empty on this side.
        complete = MakeFolderAt(destinationFd, entry.name) == 0 && complete;
        if (entered != 0) {
            complete = false;
            continue;
        }
        if (to.Enter(entry.name) != 0) {
            complete = false;
            from.Leave();
            continue;
        }
        destinations.insert(to.TopId());
        frames.emplace_back();
        if (ReadEntries(Fd(from.Top(error)), entry.name, frames.back().entries) != 0) {
            complete = false;
        }
    }
    return complete;
}

}  // namespace parvex::fs
