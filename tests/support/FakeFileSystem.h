#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/FileSystem.h"

namespace parvex::test {

struct FakeFolder;

struct FakeEntry {
    explicit FakeEntry(std::string name, bool isFolder = false, std::uint64_t size = 0)
        : name(std::move(name)), isFolder(isFolder), size(size) {}

    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;              // files only
    std::unique_ptr<FakeFolder> folder;  // folders only
    FakeFolder* link = nullptr;          // a symbolic link to a folder (non-owning)
    std::string linkPath;                // where `link` leads, below the root, until resolved
    int examineError = 0;                // non-zero: the entry cannot be examined (errno)
    int sizeError = 0;  // non-zero: a file whose listing gives its kind, never its size (errno)
    // Files only, for comparing contents: two files of one size hold the same bytes when their
    // tags are equal; a file may fail to be read (errno), or change while it is read.
    std::string content;
    int readError = 0;
    bool changesWhileRead = false;
};

struct FakeFolder {
    std::vector<FakeEntry> entries;  // in listing order
    int openError = 0;               // non-zero: the folder cannot be listed
    FolderId id;
    FolderAttributes attributes;

    // The entry named `name`, or null.
    FakeEntry* Find(std::string_view name);
};

// An in-memory file system for the scan, described in one line per tree:
//   name:size            a file
//   name/{ ... }         a folder and its entries
//   name/                an empty folder
//   name/!13             a folder that cannot be listed (errno 13)
//   name/^               a link to the tree's root folder (closes a cycle)
//   name/@a/b            a link to the folder a/b below the tree's root
//   name:!5              an entry that cannot be examined (errno 5)
//   name:%5              a file whose size cannot be found out (errno 5), listed as a file
//   name:10#b            a file whose content is "b" (files without a tag hold the same bytes)
//   name:10?5            a file that cannot be read (errno 5)
//   name:10~             a file that changes while its content is compared
// Entries are separated by spaces and listed in the order written. Paths below a root open
// too ("/p/docs"), and folders and files can be made and copied, in memory.
//
// Handles behave as the kernel's descriptors: small numbers, the lowest free one given out
// first, dead once closed. Using or closing a dead handle fails with EBADF and is counted, and
// a number used after it was given to another folder reaches that folder, as in life.
class FakeFileSystem final : public FileSystem {
public:
    // Adds a root folder; a description of "!N" makes the root itself unlistable.
    FakeFolder& AddRoot(const std::string& path, std::string_view description);
    FakeFolder& AddRoot(const std::string& path, std::unique_ptr<FakeFolder> folder);
    const FakeFolder* FindRoot(const std::string& path) const;
    std::unique_ptr<FakeFolder> NewFolder();

    // The folder at `path` (a root or below one), or null.
    FakeFolder* FindFolder(const std::string& path);

    int OpenRoot(const std::string& path, OpenFolder& out) override;
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                  Links links) override;
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
             Detail detail) override;
    int Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                std::uint64_t& size) override;
    void Close(OpenFolder& folder) override;
    int MakeFolder(const OpenFolder& parent, std::string_view name) override;
    int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                 std::string_view toName, const FileCopy& how) override;
    int SetFolderAttributes(const OpenFolder& folder, const FolderAttributes& attributes) override;
    // Tells `watcher` of half the bytes before it fails or finds a difference, of all of them
    // when the files are the same.
    ContentComparison CompareFiles(const OpenFolder& firstFolder, std::string_view firstName,
                                   const OpenFolder& secondFolder, std::string_view secondName,
                                   std::uint64_t size, ContentWatcher* watcher) override;

    std::size_t OpenFolderLimit() override { return openFolderLimit; }
    bool RequestsWait(const OpenFolder&) override { return requestsWait; }
    // As the system counts a thread's reads: whether this thread's last listing found the disk
    // cold.
    bool ThreadReadFromDisk() override;
    bool SpinningDisk(const OpenFolder&) override { return false; }

    std::size_t openFolderLimit = 64;
    // Handles open at once beyond which opening fails with EMFILE, as at the descriptor limit;
    // 0: none.
    std::size_t descriptorLimit = 0;
    bool requestsWait = false;  // as a network share or a FUSE mount would say
    // Every listing waits a millisecond and reads from the disk, as on a cold cache; with
    // `coldListings` not -1, only that many, the first ones: the rest find the cache warm.
    bool coldDisk = false;
    int coldListings = -1;
    // How long a listing that finds the cache warm takes, as on a busy machine.
    std::chrono::microseconds warmListingTakes{0};
    // How long every listing keeps its thread busy, as the kernel does listing a folder: time
    // that passes wherever sleeps are coarse or end at once (wine).
    std::chrono::microseconds listingWorks{0};
    // Listings after the first `lateFrom` count into MostLateListsAtOnce.
    int lateFrom = INT_MAX;
    int OpenNow() const { return open_; }
    int MostOpen() const { return mostOpen_; }
    int ListCalls() const { return lists_; }
    int MostListsAtOnce() const { return mostListing_; }
    int MostLateListsAtOnce() const { return mostLateListing_; }
    int ExamineCalls() const { return examines_; }
    // Listings made on the thread `id`.
    int ListCallsOn(std::thread::id id) {
        std::lock_guard lock(threadsMutex_);
        const auto it = listsByThread_.find(id);
        return it == listsByThread_.end() ? 0 : it->second;
    }
    int CompareCalls() const { return compares_; }
    // Uses and closes of handles that were closed already: always a fault of the caller.
    int DeadHandleUses() const { return deadHandleUses_; }

private:
    int Open(FakeFolder& folder, OpenFolder& out);
    FakeFolder* Resolve(const OpenFolder& open);
    void Parse(std::string_view& text, FakeFolder& into, FakeFolder& root);
    void ResolveLinks(FakeFolder& folder, const std::string& rootPath);

    const FakeEntry* Lookup(FakeFolder& folder, std::string_view name);

    std::map<std::string, std::unique_ptr<FakeFolder>> roots_;
    std::mutex indexMutex_;
    std::map<const FakeFolder*,
             std::pair<std::size_t, std::unordered_map<std::string, std::size_t>>>
        indexes_;
    std::uint64_t nextId_ = 1;
    std::mutex threadsMutex_;
    std::map<std::thread::id, int> listsByThread_;
    std::mutex handlesMutex_;
    std::vector<FakeFolder*> handles_;  // by handle; null where closed
    std::atomic<int> open_ = 0, mostOpen_ = 0, lists_ = 0, examines_ = 0, compares_ = 0,
                     deadHandleUses_ = 0, listing_ = 0, mostListing_ = 0, mostLateListing_ = 0;
};

}  // namespace parvex::test
