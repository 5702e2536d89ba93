#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvex {

// What tells one folder from another: device and inode on POSIX. A folder whose identity
// equals that of one of its ancestors closes a cycle.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
        return static_cast<std::size_t>(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

// What a folder copy carries over from a source folder to its copy.
struct FolderAttributes {
    std::uint32_t mode = 0;  // permission bits
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
};

// A folder opened by a FileSystem. `handle` belongs to the file system that opened it (a
// descriptor on POSIX); -1 means closed.
struct OpenFolder {
    std::intptr_t handle = -1;
    FolderId id;
    FolderAttributes attributes;
    bool IsOpen() const { return handle != -1; }
};

// Decides from the name (and the folder it is listed in) whether an entry is skipped. The file
// system asks before it spends any work on the entry, so skipped entries cost no system call.
class NameFilter {
public:
    virtual bool Skips(const FolderId& folder, std::string_view name) const = 0;

protected:
    ~NameFilter() = default;
};

// What a listed entry is, symbolic links followed.
enum class EntryKind : std::uint8_t {
    File,          // anything that is not a folder: a file, a dangling link, a device, a pipe
    Folder,        // a folder itself (a mount point included)
    LinkedFolder,  // a symbolic link that leads to a folder
};

// What a listing finds out about each entry.
enum class Detail : std::uint8_t {
    // Every file's size, but where the listing knows an entry is a file and its size cannot be
    // found (kUnknownSize, as with Kinds): the walk asks again where it needs it, so a file on
    // one side only is the same file with either detail.
    Sizes,
    Kinds,  // whether it is a folder; a file's size only where finding the kind gave it anyway
};

// A file size a listing with Detail::Kinds did not find out. No file is this large.
inline constexpr std::uint64_t kUnknownSize = UINT64_MAX;

// Receives the kept entries of one folder, in the file system's order. A folder's size is 0;
// a file's size is its 64-bit size with symbolic links followed, or kUnknownSize.
class EntrySink {
public:
    virtual void Add(std::string_view name, EntryKind kind, std::uint64_t size) = 0;
    // An entry whose kind or size could not be found out (errno `error`), in its place in the
    // listing order. It is left out; it never counts as a file of some size.
    virtual void Unexamined(std::string_view name, int error) = 0;
    // Asked now and then during a long listing: true ends it early, with ECANCELED.
    virtual bool Stopping() const { return false; }

protected:
    ~EntrySink() = default;
};

// How a file copy treats a file already at the destination.
enum class CopyMode {
    Replace,     // the copy takes the old file's place, only once it is complete
    CreateOnly,  // the copy is put only where nothing is; an existing entry fails with EEXIST
};

// Whether opening a folder by name may pass through a symbolic link. The scan and the source
// of a copy follow links; a copy's destination never does, so nothing lands outside it.
enum class Links { Follow, Refuse };

// Failures of a copy that errno has no word for. Above every errno value.
inline constexpr int kNotRegularFile = 0x10000;          // a pipe, socket or device: never read
inline constexpr int kChangedSinceComparison = 0x10001;  // the destination is not what was seen
inline constexpr int kLinkInTheWay = 0x10002;  // a symbolic link stands where a copy would go
// A file compared by content did not keep the size the walk saw, or was written while read;
// for a copy, a source whose size or modification time changed while it was copied.
inline constexpr int kChangedWhileRead = 0x10003;
// Something that is not a regular file (a pipe, socket or device) stands at the destination.
inline constexpr int kNotRegularFileThere = 0x10004;

// Watches a file copy: told of the bytes as they are written, asked whether to go on.
class CopyWatcher {
public:
    // False stops the copy, which then fails with ECANCELED and leaves nothing behind.
    virtual bool Written(std::uint64_t bytes) = 0;

protected:
    ~CopyWatcher() = default;
};

// How one file is copied.
struct FileCopy {
    CopyMode mode = CopyMode::CreateOnly;
    // Replace only: the size the file being replaced had when it was compared. A destination
    // that is no longer a regular file of this size fails with kChangedSinceComparison.
    std::uint64_t replacedSize = 0;
    CopyWatcher* watcher = nullptr;  // non-owning; may be null
};

// What comparing the contents of two files found.
enum class ContentVerdict : std::uint8_t {
    Same,
    Different,
    Failed,  // neither same nor different: one file could not be read to its end as it was
};

struct ContentComparison {
    ContentVerdict verdict = ContentVerdict::Failed;
    // Failed only: an errno value, kNotRegularFile, kChangedWhileRead, or ECANCELED when the
    // watcher stopped it; and whether it is the second file's failure (else the first's).
    int error = 0;
    bool inSecond = false;
};

// Watches a content comparison: told of the bytes compared (of one file; the other has as
// many), asked whether to go on. Called on the comparing thread only.
class ContentWatcher {
public:
    // False stops the comparison, which then fails with ECANCELED.
    virtual bool Compared(std::uint64_t bytes) = 0;

protected:
    ~ContentWatcher() = default;
};

// Everything the engine asks of the file system: listing folders one level at a time for the
// scan, comparing the contents of files, and making folders and copying files for a folder copy.
// Every operation works relative to an open folder, so no path length limit applies, and returns 0
// or an errno value. Implementations must allow concurrent use from several threads.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a folder given by path, used exactly as given.
    virtual int OpenRoot(const std::string& path, OpenFolder& out) = 0;
    // Opens the folder `name` inside `parent`. With Links::Refuse a symbolic link there fails
    // with kLinkInTheWay.
    virtual int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                          Links links) = 0;
    // Delivers every entry that `filter` does not skip, from the folder's first entry on. An
    // error after some entries were delivered is still returned; the delivered entries stand.
    // A folder whose names can be read but whose entries cannot be examined at all (no search
    // permission) delivers nothing and returns the error: it counts as empty.
    virtual int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
                     Detail detail) = 0;
    // Finds out the kind and size of the entry `name` in `folder`, links followed, as a listing
    // with Detail::Sizes would. ENOENT: it is gone.
    virtual int Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                        std::uint64_t& size) = 0;
    virtual void Close(OpenFolder& folder) = 0;
    // True where every request may wait for a network or a daemon (NFS, SMB, FUSE, ...): the
    // walk then keeps many requests in flight. Decided from the kind of file system the folder
    // lies on, never from timings.
    virtual bool RequestsWait(const OpenFolder& folder) = 0;
    // True when the calling thread has read from a disk since it last asked (or since it
    // started): a listing missed the cache, as on a backup drive just plugged in. Cheap enough
    // to ask after a listing that took long, not after every one.
    virtual bool ThreadReadFromDisk() = 0;
    // True where the system says the disk under `folder` is a spinning one, on which many
    // requests at once mostly add seeks. Virtual disks often say so too.
    virtual bool SpinningDisk(const OpenFolder& folder) = 0;
    // How many folders the engine may keep open at once, all its walks together, leaving a few
    // descriptors for everything else the process opens meanwhile. Asked once per walk.
    virtual std::size_t OpenFolderLimit() = 0;

    // Compares the regular file `firstName` of `firstFolder` with `secondName` of
    // `secondFolder`, links followed, byte for byte, stopping at the first difference. `size`
    // is the size the walk saw on both sides: a file of another size, or one that changes
    // while it is read, fails with kChangedWhileRead. Never reads anything but a regular file
    // (a pipe or device fails at once with kNotRegularFile) and changes nothing, not even the
    // time a file was last read where the file system lets that be kept. `watcher` may be null.
    virtual ContentComparison CompareFiles(const OpenFolder& firstFolder,
                                           std::string_view firstName,
                                           const OpenFolder& secondFolder,
                                           std::string_view secondName, std::uint64_t size,
                                           ContentWatcher* watcher) = 0;

    // Creates the folder `name` inside `parent`; EEXIST when something has that name.
    virtual int MakeFolder(const OpenFolder& parent, std::string_view name) = 0;
    // Copies the regular file `name` of `from`, links followed, to `toName` in `to`, with its
    // permission bits and modification time where the destination keeps them (a copy onto a
    // file system that has neither still succeeds). Never reads anything but a regular file,
    // never writes through a link at the destination. A failed copy leaves no trace there. A
    // source whose size or modification time changed while it was copied fails with
    // kChangedWhileRead. CreateOnly tells what stands in the way: EEXIST only for a regular
    // file, EISDIR for a folder, kLinkInTheWay, kNotRegularFileThere.
    virtual int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                         std::string_view toName, const FileCopy& how) = 0;
    // Gives an open folder the permission bits and modification time of `attributes`, as far
    // as its file system keeps them.
    virtual int SetFolderAttributes(const OpenFolder& folder,
                                    const FolderAttributes& attributes) = 0;
};

// True when `path` names a folder that can be opened, links followed: what a root must be.
inline bool IsFolder(FileSystem& fileSystem, const std::string& path) {
    OpenFolder folder;
    if (fileSystem.OpenRoot(path, folder) != 0) {
        return false;
    }
    fileSystem.Close(folder);
    return true;
}

// The identity of the folder `path` names now, links followed; none when it cannot be opened.
inline std::optional<FolderId> IdentifyFolder(FileSystem& fileSystem, const std::string& path) {
    OpenFolder folder;
    if (fileSystem.OpenRoot(path, folder) != 0) {
        return std::nullopt;
    }
    const FolderId id = folder.id;
    fileSystem.Close(folder);
    return id;
}

}  // namespace parvex
