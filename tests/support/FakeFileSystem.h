#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/FolderLister.h"

namespace parvex::test {

struct FakeFolder;

struct FakeEntry {
    explicit FakeEntry(std::string name, bool isFolder = false, std::uint64_t size = 0)
        : name(std::move(name)), isFolder(isFolder), size(size) {}

    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;              // files only
    std::unique_ptr<FakeFolder> folder;  // folders only
    FakeFolder* link = nullptr;          // a folder link back to an ancestor (non-owning)
};

struct FakeFolder {
    std::vector<FakeEntry> entries;  // in listing order
    int openError = 0;               // non-zero: the folder cannot be listed
    fs::FolderId id;
};

// An in-memory file system for the scan, described in one line per tree:
//   name:size            a file
//   name/{ ... }         a folder and its entries
//   name/                an empty folder
//   name/!13             a folder that cannot be listed (errno 13)
//   name/^               a link to the tree's root folder (closes a cycle)
// Entries are separated by spaces and listed in the order written.
class FakeFileSystem final : public fs::FolderLister {
public:
    // Adds a root folder; a description of "!N" makes the root itself unlistable.
    FakeFolder& AddRoot(const std::string& path, std::string_view description);
    FakeFolder& AddRoot(const std::string& path, std::unique_ptr<FakeFolder> folder);
    const FakeFolder* FindRoot(const std::string& path) const;
    std::unique_ptr<FakeFolder> NewFolder();

    int OpenRoot(const std::string& path, fs::OpenFolder& out) override;
    int OpenChild(const fs::OpenFolder& parent, std::string_view name,
                  fs::OpenFolder& out) override;
    int List(const fs::OpenFolder& folder, const fs::NameFilter& filter,
             fs::EntrySink& sink) override;
    void Close(fs::OpenFolder& folder) override;

    int OpenNow() const { return open_; }
    int MostOpen() const { return mostOpen_; }
    int ListCalls() const { return lists_; }

private:
    int Open(const FakeFolder& folder, fs::OpenFolder& out);
    void Parse(std::string_view& text, FakeFolder& into, FakeFolder& root);

    std::map<std::string, std::unique_ptr<FakeFolder>> roots_;
    std::uint64_t nextId_ = 1;
    std::atomic<int> open_ = 0, mostOpen_ = 0, lists_ = 0;
};

}  // namespace parvex::test
