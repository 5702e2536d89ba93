// Comparing the contents of two files, on POSIX: read-only, in large sequential reads, the
// second file read ahead by a thread of its own while the first is read and compared, so that
// both files stream at once (two disks, or two cores copying from the page cache).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/fs/Descriptor.h"
#include "platform/fs/PosixFileSystem.h"
#include "platform/fs/PosixNames.h"

namespace parvex::fs {
namespace {

// One read of each file at a time. Measured on 4 MiB and 1 GiB files from the page cache
// (bench/ContentBench.cpp): smaller reads cost more calls, larger ones fall out of the
// core's cache before memcmp reads them back.
constexpr std::size_t kChunk = std::size_t{256} << 10;

std::unique_ptr<char[]> Buffer(std::size_t size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

// A file opened to be compared: a regular file of the size the walk saw.
struct OpenedFile {
    Descriptor fd;
    struct stat opened {};
};

int Open(const OpenFolder& folder, std::string_view name, std::uint64_t size, OpenedFile& file) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return ENOENT;  // not a name a listing can deliver
    }
    // Without blocking: a pipe opened for reading would wait for a writer. Without changing
    // the time of last access, which only the file's owner may ask for: checking a backup
    // must leave it as it was.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int keptFlags = O_NOATIME;
    int fd = openat(Fd(folder), buffer, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        keptFlags = 0;
        fd = openat(Fd(folder), buffer, kFlags);
    }
    if (fd < 0) {
        return errno;
    }
    file.fd = Descriptor(fd);
    if (fstat(fd, &file.opened) != 0) {
        return errno;
    }
    if (S_ISDIR(file.opened.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(file.opened.st_mode)) {
        return kNotRegularFile;
    }
    if (static_cast<std::uint64_t>(file.opened.st_size) != size) {
        return kChangedWhileRead;
    }
    // A regular file now: its reads may wait, as some network and FUSE file systems would
    // otherwise refuse them (EAGAIN).
    if (fcntl(fd, F_SETFL, keptFlags) != 0) {
        return errno;
    }
    if (size > kChunk) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint: its failure changes nothing
    }
    return 0;
}

// Reads `want` bytes, fewer only at the end of the file. Returns 0 or errno.
int ReadFull(int fd, char* buffer, std::size_t want, std::size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = read(fd, buffer + got, want - got);
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file is still what was opened: same size, not written since. Size and time alone
// cannot see every write, but they see a file being replaced or appended to, which is what
// happens to files while a tree is checked.
int Unchanged(const OpenedFile& file) {
    struct stat now;
    if (fstat(file.fd.get(), &now) != 0) {
        return errno;
    }
    const bool same = now.st_size == file.opened.st_size &&
                      now.st_mtim.tv_sec == file.opened.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == file.opened.st_mtim.tv_nsec;
    return same ? 0 : kChangedWhileRead;
}

ContentComparison Failure(int error, bool inSecond) {
    return {ContentVerdict::Failed, error, inSecond};
}

// One stretch of a file, as read.
struct Piece {
    const char* data = nullptr;
    std::size_t got = 0;
    int error = 0;
};

// Reads a file into its buffers in turn, ahead of the reader that takes the pieces, on a
// thread of its own: two pieces in flight, so that one is read while the other is compared.
class ReadAhead {
public:
    ReadAhead(int fd, std::uint64_t size, char* buffers)
        : fd_(fd), size_(size), buffers_(buffers), thread_([this] { Run(); }) {}
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    // The next piece, once it is read. Valid until the next call.
    Piece Next() {
        std::unique_lock lock(mutex_);
        if (taken_ > 0) {
            ++released_;  // the piece handed out last may be read over now
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return read_ > taken_; });
        return pieces_[taken_++ % 2];
    }

private:
    void Run() {
        std::uint64_t offset = 0;
        for (std::uint64_t index = 0; offset < size_; ++index) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this, index] { return stopping_ || index < released_ + 2; });
                if (stopping_) {
                    return;
                }
            }
            char* buffer = buffers_ + (index % 2) * kChunk;
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size_ - offset));
            Piece piece{buffer};
            piece.error = ReadFull(fd_, buffer, want, piece.got);
            offset += want;
            {
                std::lock_guard lock(mutex_);
                pieces_[index % 2] = piece;
                ++read_;
            }
            changed_.notify_all();
            if (piece.error != 0 || piece.got < want) {
                return;
            }
        }
    }

    const int fd_;
    const std::uint64_t size_;
    char* const buffers_;  // non-owning; two of kChunk bytes
    std::mutex mutex_;
    std::condition_variable changed_;
    Piece pieces_[2];
    std::uint64_t read_ = 0, taken_ = 0, released_ = 0;
    bool stopping_ = false;
    std::jthread thread_;  // last: it starts once everything above is ready, ends first
};

// Reads and compares both files to `size`: the first here, the second here too when it fits
// one read, else on a thread of its own.
ContentComparison CompareOpened(int first, int second, std::uint64_t size,
                                ContentWatcher* watcher) {
    const bool ahead = size > kChunk;
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
    const std::unique_ptr<char[]> buffers = Buffer(chunk * (ahead ? 3 : 2));
    if (!buffers) {
        return Failure(ENOMEM, false);
    }
    char* const own = buffers.get();
    std::optional<ReadAhead> secondAhead;
    if (ahead) {
        try {
            secondAhead.emplace(second, size, own + chunk);
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): both files are read here, in turn.
        }
    }
    for (std::uint64_t offset = 0; offset < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size - offset));
        std::size_t got;
        if (const int error = ReadFull(first, own, want, got)) {
            return Failure(error, false);
        }
        if (got < want) {
            return Failure(kChangedWhileRead, false);  // it shrank
        }
        Piece other{own + chunk};
        if (secondAhead) {
            other = secondAhead->Next();
        } else {
            other.error = ReadFull(second, own + chunk, want, other.got);
        }
        if (other.error != 0) {
            return Failure(other.error, true);
        }
        if (other.got < want) {
            return Failure(kChangedWhileRead, true);
        }
        if (std::memcmp(own, other.data, want) != 0) {
            return {ContentVerdict::Different};
        }
        offset += want;
        if (watcher && !watcher->Compared(want)) {
            return Failure(ECANCELED, false);
        }
    }
    return {ContentVerdict::Same};
}

}  // namespace

ContentComparison PosixFileSystem::CompareFiles(const OpenFolder& firstFolder,
                                                std::string_view firstName,
                                                const OpenFolder& secondFolder,
                                                std::string_view secondName, std::uint64_t size,
                                                ContentWatcher* watcher) {
    OpenedFile first, second;
    if (const int error = Open(firstFolder, firstName, size, first)) {
        return Failure(error, false);
    }
    if (const int error = Open(secondFolder, secondName, size, second)) {
        return Failure(error, true);
    }
    if (first.opened.st_dev == second.opened.st_dev &&
        first.opened.st_ino == second.opened.st_ino) {
        return {ContentVerdict::Same};  // one file, reached twice (a hard link, a bind mount)
    }
    ContentComparison result = CompareOpened(first.fd.get(), second.fd.get(), size, watcher);
    if (result.verdict == ContentVerdict::Failed) {
        return result;
    }
    // A verdict on a file written meanwhile is no verdict on either version of it.
    if (const int error = Unchanged(first)) {
        return Failure(error, false);
    }
    if (const int error = Unchanged(second)) {
        return Failure(error, true);
    }
    return result;
}

}  // namespace parvex::fs
