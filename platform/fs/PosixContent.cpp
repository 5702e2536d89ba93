// Comparing the contents of two files, on POSIX: read-only, in large reads that advance
// through both files together, a large file by two threads at once (see ChunkedComparison).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// One read of each file at a time. On 4 MiB and 1 GiB files from the page cache
// (bench/ContentBench.cpp, two cores) reads of 64 KiB to 1 MiB came within 8% of each other,
// 128 KiB the quickest; two buffers of it per thread stay in a core's cache.
constexpr std::size_t kChunk = std::size_t{128} << 10;
// Files from this size on are compared by two threads. From the page cache, on an idle
// machine of two cores, two threads took 1.0 of the time of one on 512 KiB files, 0.77 on
// 1 MiB, 0.65 on 2 MiB and 0.6 on 4 MiB; with the other core busy, 1.2 on 1 MiB, about 1.0
// on 2 MiB and 0.6 on 4 MiB (the helper's last chunk is waited for).
constexpr std::uint64_t kHelpedFrom = std::uint64_t{2} << 20;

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

// Reads `want` bytes from `offset` on, fewer only at the end of the file. Returns 0 or errno.
int ReadAt(int fd, char* buffer, std::size_t want, std::uint64_t offset, std::size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = pread(fd, buffer + got, want - got, static_cast<off_t>(offset + got));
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

// Compares two open files of `size` bytes a chunk at a time. The calling thread and, for a
// large file, one helper take chunks in turn from a shared count, each reading both files at
// the chunk's offset into buffers of its own: neither ever waits for the other, so a helper
// that finds no free core costs next to nothing, and each thread's buffers stay in its own
// core's cache for memcmp. The reads of each file still advance together, as the kernel's
// read-ahead wants.
class ChunkedComparison {
public:
    // `chunk`: the bytes of each read, and of each of a thread's two buffers.
    ChunkedComparison(int first, int second, std::uint64_t size, std::size_t chunk)
        : first_(first), second_(second), size_(size), chunk_(chunk) {}

    // Compares chunks until none is left or the outcome is known. `watcher` is told of every
    // chunk compared by either thread, on the calling thread only; null on the helper's.
    void Work(char* buffers, ContentWatcher* watcher) {
        while (!settled_.load(std::memory_order_relaxed)) {
            const std::uint64_t offset = next_.fetch_add(1, std::memory_order_relaxed) * chunk_;
            if (offset >= size_) {
                return;
            }
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, size_ - offset));
            if (const std::optional<ContentComparison> found =
                    CompareChunk(buffers, offset, want)) {
                Settle(*found);
                return;
            }
            compared_.fetch_add(want, std::memory_order_relaxed);
            if (watcher && !Tell(*watcher)) {
                Settle(Failure(ECANCELED, false));
                return;
            }
        }
    }

    // Once every thread's Work has returned: the outcome, and the watcher told of the rest.
    ContentComparison Finish(ContentWatcher* watcher) {
        if (watcher && !settled_ && !Tell(*watcher)) {
            return Failure(ECANCELED, false);
        }
        return outcome_;
    }

private:
    // Nothing when the chunk is the same on both sides, else what it shows.
    std::optional<ContentComparison> CompareChunk(char* buffers, std::uint64_t offset,
                                                  std::size_t want) {
        std::size_t got;
        if (const int error = ReadAt(first_, buffers, want, offset, got)) {
            return Failure(error, false);
        }
        if (got < want) {
            return Failure(kChangedWhileRead, false);  // it shrank
        }
        if (const int error = ReadAt(second_, buffers + chunk_, want, offset, got)) {
            return Failure(error, true);
        }
        if (got < want) {
            return Failure(kChangedWhileRead, true);
        }
        if (std::memcmp(buffers, buffers + chunk_, want) != 0) {
            return ContentComparison{ContentVerdict::Different};
        }
        return std::nullopt;
    }

    // The first outcome found stands; the other thread stops at its next chunk.
    void Settle(const ContentComparison& found) {
        std::lock_guard lock(mutex_);
        if (!settled_.exchange(true)) {
            outcome_ = found;
        }
    }

    bool Tell(ContentWatcher& watcher) {
        const std::uint64_t compared = compared_.load(std::memory_order_relaxed);
        const std::uint64_t news = compared - told_;
        told_ = compared;
        return news == 0 || watcher.Compared(news);
    }

    const int first_, second_;
    const std::uint64_t size_;
    const std::size_t chunk_;
    std::atomic<std::uint64_t> next_ = 0;      // the next chunk to take
    std::atomic<std::uint64_t> compared_ = 0;  // bytes of each file found the same so far
    std::uint64_t told_ = 0;                   // of those, told to the watcher
    std::atomic<bool> settled_ = false;
    std::mutex mutex_;
    ContentComparison outcome_{ContentVerdict::Same};
};

// Reads and compares both files to `size`, a large file on two threads where one can be had.
ContentComparison CompareOpened(int first, int second, std::uint64_t size,
                                ContentWatcher* watcher) {
    const bool helped = size >= kHelpedFrom;
    // Two buffers of a chunk for each thread: one for each file.
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
    if (chunk == 0) {
        return {ContentVerdict::Same};  // two empty files
    }
    const std::unique_ptr<char[]> buffers = Buffer(2 * chunk * (helped ? 2 : 1));
    if (!buffers) {
        return Failure(ENOMEM, false);
    }
    ChunkedComparison comparison(first, second, size, chunk);
    std::optional<std::jthread> helper;
    if (helped) {
        try {
            helper.emplace([&] { comparison.Work(buffers.get() + 2 * chunk, nullptr); });
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): this one compares every chunk.
        }
    }
    comparison.Work(buffers.get(), watcher);
    helper.reset();  // joined: its last chunk is done
    return comparison.Finish(watcher);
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
