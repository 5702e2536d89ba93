// Making folders and copying files for a copy, on POSIX. A file is written under a temporary
// name beside its destination and put in place only when complete, so a failure or a stop
// leaves nothing half-written behind and never harms what was there.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>

#include "platform/fs/Descriptor.h"
#include "platform/fs/PosixFileSystem.h"
#include "platform/fs/PosixFileSystemType.h"
#include "platform/fs/PosixNames.h"

namespace parvex::fs {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refusals that only say the destination keeps no permission bits or times (FAT, exFAT, SMB
// shares): the content is what the copy is for.
bool AttributesNotKept(int error) {
    return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

int KeepAttributes(int fd, mode_t mode, const struct timespec (&times)[2]) {
    if (fchmod(fd, mode & 07777) != 0 && !AttributesNotKept(errno)) {
        return errno;
    }
    if (futimens(fd, times) != 0 && !AttributesNotKept(errno)) {
        return errno;
    }
    return 0;
}

std::string TemporaryName() {
    static std::atomic<unsigned> serial = 0;
    static const unsigned seed = std::random_device{}();
    return ".parvex-copy-" + std::to_string(getpid()) + "-" + std::to_string(seed) + "-" +
           std::to_string(++serial);
}

// The file system type of a FUSE mount, as /proc/self/mountinfo names it ("fuse.fusefat"),
// found by the mount's device number.
// True when the folder's file system is known to take no file of `size` bytes: FAT holds
// at most 4 GiB less one byte. Asked only of files past that size, so that the refusal comes
// before gigabytes are written. Others fail with EFBIG when the write reaches their limit.
bool TooLargeFor(int folder, std::uint64_t size) {
    constexpr std::uint64_t kFatLimit = 0xFFFFFFFFull;
    return size > kFatLimit && TypeOf(folder).fat;
}

constexpr std::size_t kChunk = std::size_t{8} << 20;  // how much is copied between checks

// Copies the data of `in` into `out`: in the kernel where it can (a reflink where the file
// system offers one), else through a buffer. Tells `watcher` after every chunk.
// Stops at `size`, the source's size when it was opened (one call fewer for every small
// file); `total` tells how much arrived.
int CopyData(int in, int out, std::uint64_t size, CopyWatcher* watcher, std::uint64_t& total) {
    total = 0;
    const auto told = [watcher, &total](std::uint64_t bytes) {
        total += bytes;
        return !watcher || watcher->Written(bytes);
    };
    while (total < size) {
        const ssize_t copied = copy_file_range(
            in, nullptr, out, nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - total)), 0);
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
        if (!told(static_cast<std::uint64_t>(copied))) {
            return ECANCELED;
        }
    }
    if (total >= size) {
        return 0;
    }
    // Whatever copy_file_range took of the source already sits in `out` at the same offset.
    // Without memory for the buffer the copy fails like any other; the caller removes the
    // temporary file, which an exception would leave behind.
    constexpr std::size_t kBuffer = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBuffer]);
    if (!buffer) {
        return ENOMEM;
    }
    while (total < size) {
        const ssize_t got =
            read(in, buffer.get(),
                 static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, size - total)));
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
        if (!told(static_cast<std::uint64_t>(got))) {
            return ECANCELED;
        }
    }
    return 0;
}

// fusefat answers EPERM for whatever it cannot do, a full disk included: asked, the file
// system says whether `needed` bytes would have fitted. Asked before a partial copy is
// removed, which frees its space again. fusefat counts no blocks; its free clusters stand
// where other file systems count free inodes.
int SpaceRefusal(int folder, int error, std::uint64_t needed) {
    struct statvfs info;
    if (error != EPERM || fstatvfs(folder, &info) != 0) {
        return error;
    }
    if (info.f_blocks == 0) {
        return info.f_files > 0 && info.f_ffree == 0 ? ENOSPC : error;
    }
    const std::uint64_t free = std::uint64_t{info.f_bavail} * info.f_frsize;
    return free == 0 || free < needed ? ENOSPC : error;
}

// FAT over FUSE refuses a name it cannot hold (':', '?') with EPERM (fusefat) or ENOENT
// (exfat-fuse) where the kernel says EINVAL. The folder is there and takes other names (the
// temporary file went in), so either means the name, unless the disk is full.
int NameRefusal(int folder, int error) {
    error = SpaceRefusal(folder, error, 0);
    return error == EPERM || error == ENOENT ? EINVAL : error;
}

bool NoSuchOperation(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}

// Puts the finished temporary file at a name where nothing is, never replacing what appeared
// there since the copy began. File systems differ in what they offer for that: a no-replace
// rename, else a hard link, else (FAT over FUSE has neither) the name is claimed with an
// exclusive create and the finished file renamed over that empty claim of ours.
int PublishNew(int folder, const char* temporary, const char* name) {
    if (renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (!NoSuchOperation(errno)) {
        return errno;
    }
    if (linkat(folder, temporary, folder, name, 0) == 0) {
        unlinkat(folder, temporary, 0);
        return 0;
    }
    if (!NoSuchOperation(errno) && errno != EMLINK) {
        return errno;
    }
    struct stat claimed;
    {
        // Closed before the claim is renamed over or removed: FUSE keeps a file that goes
        // while it is open under a hidden name (".fuse_hidden...") until it is closed.
        const Descriptor claim(openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!claim || fstat(claim.get(), &claimed) != 0) {
            return NameRefusal(folder, errno);
        }
    }
    // Another writer may have put a file at the name since: only our own empty claim is
    // renamed over or removed.
    const auto stillOurClaim = [&] {
        struct stat now;
        return fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, claimed) &&
               S_ISREG(now.st_mode) && now.st_size == 0;
    };
    if (!stillOurClaim()) {
        return EEXIST;
    }
    if (renameat(folder, temporary, folder, name) != 0) {
        const int error = errno;
        if (stillOurClaim()) {
            unlinkat(folder, name, 0);
        }
        return error;
    }
    return 0;
}

// What stands at the destination name, links not followed; `exists` false when nothing.
int Inspect(int folder, const char* name, struct stat& st, bool& exists) {
    exists = fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    return exists || errno == ENOENT ? 0 : errno;
}

// A file may be replaced only while it is still the regular file of the size compared.
int MayReplace(const struct stat& existing, const FileCopy& how) {
    if (S_ISLNK(existing.st_mode)) {
        return kLinkInTheWay;
    }
    if (S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(existing.st_mode)) {
        return kNotRegularFileThere;
    }
    if (static_cast<std::uint64_t>(existing.st_size) != how.replacedSize) {
        return kChangedSinceComparison;
    }
    return 0;
}

// Why a name cannot be taken: EEXIST only for a regular file, else what stands there.
int WhatIsInTheWay(int folder, const char* name) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return EEXIST;
    }
    if (S_ISLNK(st.st_mode)) {
        return kLinkInTheWay;
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    return S_ISREG(st.st_mode) ? EEXIST : kNotRegularFileThere;
}

// True when the file read from `in`, opened as `opened`, is no longer what it was: another
// size or modification time. What was copied of it is no copy of anything.
bool Changed(int in, const struct stat& opened) {
    struct stat now;
    return fstat(in, &now) != 0 || now.st_size != opened.st_size ||
           now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec;
}

// Writes the content of `in` (whose stat is `source`) into `out`, with its permission bits and
// times where the destination keeps them.
int WriteCopy(int in, const struct stat& source, int out, CopyWatcher* watcher) {
    const auto size = static_cast<std::uint64_t>(source.st_size);
    std::uint64_t copied;
    int error = CopyData(in, out, size, watcher, copied);
    if (error == 0 && (copied != size || Changed(in, source))) {
        error = kChangedWhileRead;  // grown, shrunk or rewritten while it was read
    }
    // Some file systems wrap a file round silently past 4 GiB (FAT over FUSE): the copy counts
    // only when it has the source's size.
    struct stat written;
    if (error == 0 && size > 0xFFFFFFFFull &&
        (fstat(out, &written) != 0 || static_cast<std::uint64_t>(written.st_size) != size)) {
        error = EFBIG;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return error == 0 ? KeepAttributes(out, source.st_mode, times) : error;
}

// What the two functions below return when a file cannot be written without a name here; no
// errno is negative.
constexpr int kNoUnnamedFiles = -1;

// Gives the unnamed file `out` the name `name` in `folder`. A link never takes the place of
// an existing entry: EEXIST then.
int NameUnnamed(int out, int folder, const char* name) {
    if (linkat(out, "", folder, name, AT_EMPTY_PATH) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    // Before Linux 6.10 a link from the descriptor itself needs CAP_DAC_READ_SEARCH (ENOENT
    // without it); the descriptor's entry in /proc serves everyone.
    const std::string path = "/proc/self/fd/" + std::to_string(out);
    if (linkat(AT_FDCWD, path.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    struct stat st;
    return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? ENOENT
                                                                          : kNoUnnamedFiles;
}

// A new file is written without a name in `folder` and named only when it is complete, with
// its bits and times: nobody sees it half-written, a copy cut short (or a crash) leaves
// nothing behind, and the name is taken only while it is free. Fewer directory changes than a
// temporary name, which is what keeps a copy of many small files quick. kNoUnnamedFiles where
// the file system has no unnamed files (FAT, NFS); the caller then uses a temporary name.
int CopyUnnamed(int in, const struct stat& source, int folder, const char* name,
                CopyWatcher* watcher) {
    Descriptor out(openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600));
    if (!out) {
        // EISDIR: a kernel older than O_TMPFILE, which reads it as O_DIRECTORY.
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? kNoUnnamedFiles : errno;
    }
    int error = WriteCopy(in, source, out.get(), watcher);
    if (error == 0) {
        error = NameUnnamed(out.get(), folder, name);
    }
    if (error == kNoUnnamedFiles && lseek(in, 0, SEEK_SET) != 0) {
        return errno;  // the data goes again, under a temporary name, from the start
    }
    return error;
}

}  // namespace

int PosixFileSystem::MakeFolder(const OpenFolder& parent, std::string_view name) {
    char buffer[NAME_MAX + 1];
    if (!ToName(name, buffer)) {
        return EINVAL;
    }
    // Made private; the copy gives it the source folder's bits once its content is in.
    if (mkdirat(Fd(parent), buffer, 0700) == 0) {
        return 0;
    }
    // A refused name, unless the parent itself has gone meanwhile.
    const int error = errno;
    struct stat st;
    return fstat(Fd(parent), &st) == 0 && st.st_nlink > 0 ? NameRefusal(Fd(parent), error) : error;
}

namespace {

// The copy itself, with names ready for the system; `size` is the source's when opened.
int CopyNamed(int sourceFolder, const char* sourceName, int destinationFolder,
              const char* destinationName, const FileCopy& how, std::uint64_t& size) {
    // Only a regular file is read: a pipe would block the copy, a device would never end.
    // Opened without blocking, and checked before any read. A socket cannot be opened at all.
    struct stat opened;
    Descriptor in(openat(sourceFolder, sourceName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in && errno == ENXIO && fstatat(sourceFolder, sourceName, &opened, 0) == 0 &&
        !S_ISREG(opened.st_mode)) {
        return kNotRegularFile;
    }
    if (!in || fstat(in.get(), &opened) != 0) {
        return errno;
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    if (S_ISDIR(opened.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(opened.st_mode)) {
        return kNotRegularFile;
    }
    // A regular file now: its reads may wait, as some network and FUSE file systems would
    // otherwise refuse them (EAGAIN).
    if (const int flags = fcntl(in.get(), F_GETFL);
        flags < 0 || fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return errno;
    }

    // A new small file is not looked for first: taking its name without replacing fails on
    // an existing entry anyway, and the look would cost as much as the copy. A large one is,
    // before gigabytes are written for nothing.
    constexpr off_t kLookFirst = off_t{1} << 20;
    struct stat existing;
    bool exists = false;
    if (how.mode == CopyMode::Replace || opened.st_size > kLookFirst) {
        if (const int error = Inspect(destinationFolder, destinationName, existing, exists)) {
            return error;
        }
    }
    if (exists && how.mode == CopyMode::CreateOnly) {
        return EEXIST;
    }
    if (exists && SameFile(existing, opened)) {
        return 0;  // source and destination are one file: it is already there
    }
    if (exists) {
        if (const int error = MayReplace(existing, how)) {
            return error;
        }
    }
    if (TooLargeFor(destinationFolder, static_cast<std::uint64_t>(opened.st_size))) {
        return EFBIG;
    }
    if (!exists) {
        const int error =
            CopyUnnamed(in.get(), opened, destinationFolder, destinationName, how.watcher);
        if (error != kNoUnnamedFiles) {
            return error;
        }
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
    int error = WriteCopy(in.get(), opened, out.get(), how.watcher);
    // Before an old file is replaced, the new content must be on the disk.
    if (error == 0 && exists && fsync(out.get()) != 0) {
        error = errno;
    }
    if (error == 0 && close(out.Release()) != 0) {
        error = errno;
    }
    if (error == 0 && exists) {
        // The old file may have changed while the new one was written.
        struct stat now;
        bool stillThere;
        error = Inspect(destinationFolder, destinationName, now, stillThere);
        if (error == 0 && (!stillThere || !SameFile(now, existing))) {
            error = kChangedSinceComparison;
        }
        if (error == 0) {
            error = MayReplace(now, how);
        }
        if (error == 0 && renameat(destinationFolder, temporary.c_str(), destinationFolder,
                                   destinationName) != 0) {
            error = errno;
        }
    } else if (error == 0) {
        error = PublishNew(destinationFolder, temporary.c_str(), destinationName);
    }
    if (error != 0) {
        error = SpaceRefusal(destinationFolder, error, 0);
        // Closed first: FUSE keeps a file removed while it is open under a hidden name.
        if (out) {
            close(out.Release());
        }
        unlinkat(destinationFolder, temporary.c_str(), 0);
    }
    return error;
}

}  // namespace

int PosixFileSystem::CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                              std::string_view toName, const FileCopy& how) {
    char sourceName[NAME_MAX + 1], destinationName[NAME_MAX + 1];
    if (!ToName(name, sourceName) || !ToName(toName, destinationName)) {
        return EINVAL;
    }
    std::uint64_t size = 0;
    int error = CopyNamed(Fd(from), sourceName, Fd(to), destinationName, how, size);
    if (error == EEXIST && how.mode == CopyMode::CreateOnly) {
        error = WhatIsInTheWay(Fd(to), destinationName);
    }
    return SpaceRefusal(Fd(to), error, size);
}

int PosixFileSystem::SetFolderAttributes(const OpenFolder& folder,
                                         const FolderAttributes& attributes) {
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(attributes.modifiedSeconds),
                                       static_cast<long>(attributes.modifiedNanoseconds)}};
    return KeepAttributes(Fd(folder), attributes.mode, times);
}

}  // namespace parvex::fs
