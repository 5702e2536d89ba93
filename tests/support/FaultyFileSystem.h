#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/FileSystem.h"

namespace parvex::test {

// The operations a test can make fail, whoever the tests run as (permission bits stop
// nothing for root, so tests cannot rely on them).
enum class Operation {
    OpenRoot,
    OpenChild,
    List,       // the whole listing fails before its first entry
    ListEntry,  // the listing fails at this entry: the entries before it stand
    Examine,    // this entry cannot be examined
    MakeFolder,
    CopyFile,
    SetFolderAttributes,
    CompareFiles,  // the first file's name; the fault is the first file's failure
};

// Passes every operation to another file system, unless `fault` returns an errno for it. A
// fault may also throw, std::bad_alloc standing for memory running out at that point.
// The name is the path for OpenRoot, the entry's name for the others, and empty for List and
// SetFolderAttributes. `folder` is the folder the operation works in (the parent for
// OpenChild, the listed folder for List, ListEntry and Examine); none for OpenRoot.
class FaultyFileSystem final : public FileSystem {
public:
    using Fault = std::function<int(Operation operation, std::string_view name)>;
    using FaultIn =
        std::function<int(Operation operation, const FolderId& folder, std::string_view name)>;

    FaultyFileSystem(FileSystem& inner, Fault fault)
        : inner_(inner),
          fault_([fault = std::move(fault)](Operation operation, const FolderId&,
                                            std::string_view name) {
              return fault(operation, name);
          }) {}
    FaultyFileSystem(FileSystem& inner, FaultIn fault) : inner_(inner), fault_(std::move(fault)) {}

    int OpenRoot(const std::string& path, OpenFolder& out) override {
        const int error = fault_(Operation::OpenRoot, {}, path);
        return error ? error : inner_.OpenRoot(path, out);
    }
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                  Links links) override {
        const int error = fault_(Operation::OpenChild, parent.id, name);
        return error ? error : inner_.OpenChild(parent, name, out, links);
    }
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
             Detail detail) override {
        if (const int error = fault_(Operation::List, folder.id, {})) {
            return error;
        }
        FaultySink faulty(*this, folder.id, sink);
        const int error = inner_.List(folder, filter, faulty, detail);
        return faulty.stoppedBy ? faulty.stoppedBy : error;
    }
    // The same entries fail as in a listing, whichever of the two finds them out.
    int Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                std::uint64_t& size) override {
        const int error = fault_(Operation::Examine, folder.id, name);
        return error ? error : inner_.Examine(folder, name, kind, size);
    }
    void Close(OpenFolder& folder) override { inner_.Close(folder); }
    std::size_t OpenFolderLimit() override { return inner_.OpenFolderLimit(); }
    bool RequestsWait(const OpenFolder& folder) override { return inner_.RequestsWait(folder); }
    bool ThreadReadFromDisk() override { return inner_.ThreadReadFromDisk(); }
    bool SpinningDisk(const OpenFolder& folder) override { return inner_.SpinningDisk(folder); }
    int MakeFolder(const OpenFolder& parent, std::string_view name) override {
        const int error = fault_(Operation::MakeFolder, parent.id, name);
        return error ? error : inner_.MakeFolder(parent, name);
    }
    int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                 std::string_view toName, const FileCopy& how) override {
        const int error = fault_(Operation::CopyFile, from.id, name);
        return error ? error : inner_.CopyFile(from, name, to, toName, how);
    }
    int SetFolderAttributes(const OpenFolder& folder, const FolderAttributes& attributes) override {
        const int error = fault_(Operation::SetFolderAttributes, folder.id, {});
        return error ? error : inner_.SetFolderAttributes(folder, attributes);
    }
    ContentComparison CompareFiles(const OpenFolder& firstFolder, std::string_view firstName,
                                   const OpenFolder& secondFolder, std::string_view secondName,
                                   std::uint64_t size, ContentWatcher* watcher) override {
        if (const int error = fault_(Operation::CompareFiles, firstFolder.id, firstName)) {
            return {ContentVerdict::Failed, error, false};
        }
        return inner_.CompareFiles(firstFolder, firstName, secondFolder, secondName, size, watcher);
    }

private:
    // Stands between a listing and its sink: ends the listing at an entry (what follows is
    // dropped) or turns an entry into one that cannot be examined.
    class FaultySink final : public EntrySink {
    public:
        FaultySink(FaultyFileSystem& owner, const FolderId& folder, EntrySink& inner)
            : owner_(owner), folder_(folder), inner_(inner) {}
        void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
            if (Stops(name)) {
                return;
            }
            if (const int error = owner_.fault_(Operation::Examine, folder_, name)) {
                inner_.Unexamined(name, error);
            } else {
                inner_.Add(name, kind, size);
            }
        }
        void Unexamined(std::string_view name, int error) override {
            if (!Stops(name)) {
                inner_.Unexamined(name, error);
            }
        }
        bool Stopping() const override { return inner_.Stopping(); }
        int stoppedBy = 0;

    private:
        bool Stops(std::string_view name) {
            if (stoppedBy == 0) {
                stoppedBy = owner_.fault_(Operation::ListEntry, folder_, name);
            }
            return stoppedBy != 0;
        }
        FaultyFileSystem& owner_;
        const FolderId& folder_;
        EntrySink& inner_;
    };

    FileSystem& inner_;
    FaultIn fault_;
};

}  // namespace parvex::test
