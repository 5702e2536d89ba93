#pragma once

#include "engine/FileSystem.h"

namespace parvex::fs {

// The engine's file system on Windows. An open folder is its full path with the \\?\ prefix,
// so that no path length limit applies, and its identity (volume serial number and file
// index) taken from a handle when it was opened. Folders are listed with FindFirstFileExW in
// the order the file system gives; the listing gives each entry's kind and size. A symbolic
// link or junction is followed by opening its target: one to a folder is a linked folder, one
// that leads nowhere a file of the link's own size. Names are WTF-8 (Wtf8.h); errors are
// Windows error codes (WindowsError). Files are copied under a temporary name beside the
// destination and moved into place when complete (WindowsCopy.cpp); Windows has no permission
// bits, so a copy keeps the modification time only.
class WindowsFileSystem final : public FileSystem {
public:
    int OpenRoot(const std::string& path, OpenFolder& out) override;
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                  Links links) override;
    // The listing gives every size at no cost: `detail` changes nothing here.
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
             Detail detail) override;
    int Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                std::uint64_t& size) override;
    void Close(OpenFolder& folder) override;
    // Network drives and UNC paths.
    bool RequestsWait(const OpenFolder& folder) override;
    // Windows keeps no count of a thread's reads from the disk: a cold local drive is read by
    // one thread ahead, as a warm one.
    bool ThreadReadFromDisk() override { return false; }
    bool SpinningDisk(const OpenFolder&) override { return false; }
    // Read in large sequential blocks (WindowsContent.cpp).
    ContentComparison CompareFiles(const OpenFolder& firstFolder, std::string_view firstName,
                                   const OpenFolder& secondFolder, std::string_view secondName,
                                   std::uint64_t size, ContentWatcher* watcher) override;
    // Open folders hold no handle, only their path: a fixed number, for memory's sake.
    std::size_t OpenFolderLimit() override;

    int MakeFolder(const OpenFolder& parent, std::string_view name) override;
    int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                 std::string_view toName, const FileCopy& how) override;
    int SetFolderAttributes(const OpenFolder& folder, const FolderAttributes& attributes) override;
};

// The file system the programs use; stateless, so one instance serves every thread.
WindowsFileSystem& SystemFileSystem();

}  // namespace parvex::fs
