#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvex::fs {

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

// A folder opened for listing. `handle` belongs to the lister (a descriptor on POSIX);
// -1 means closed.
struct OpenFolder {
    std::intptr_t handle = -1;
    FolderId id;
    bool IsOpen() const { return handle != -1; }
};

// Decides from the name alone whether an entry is skipped. The lister asks before it spends
// any work on the entry, so skipped entries cost no system call.
class NameFilter {
public:
    virtual bool Skips(std::string_view name) const = 0;

protected:
    ~NameFilter() = default;
};

// Receives the kept entries of one folder, in the file system's order. A folder's size is 0;
// a file's size is its 64-bit size with symbolic links followed.
class EntrySink {
public:
    virtual void Add(std::string_view name, bool isFolder, std::uint64_t size) = 0;

protected:
    ~EntrySink() = default;
};

// The one file-system service a scan needs: listing folders, one level at a time, relative to
// an open parent so that no path length limit applies. Every operation returns 0 or an errno
// value. Implementations must allow concurrent use from several threads.
class FolderLister {
public:
    virtual ~FolderLister() = default;

    // Opens a folder given by path, used exactly as given.
    virtual int OpenRoot(const std::string& path, OpenFolder& out) = 0;
    // Opens the folder `name` inside `parent`, following symbolic links.
    virtual int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out) = 0;
    // Delivers every entry that `filter` does not skip. An error after some entries were
    // delivered is still returned; the delivered entries stand.
    virtual int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) = 0;
    virtual void Close(OpenFolder& folder) = 0;
};

}  // namespace parvex::fs
