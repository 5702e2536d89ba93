#pragma once

#include "engine/FileSystem.h"

namespace parvex::fs {

// The engine's file system on POSIX. Folders are listed with openat/getdents64/statx, in the
// order the file system returns. Entries whose type the listing already gives as a folder
// cost no stat; files cost one statx for their size; links and unknown types are followed,
// and a link that leads nowhere is a file with the link's own size. An entry whose stat fails
// is reported, not delivered; a folder that can be read but not searched delivers nothing. Files
// are copied under a temporary name beside the destination and renamed into place when
// complete (PosixCopy.cpp). Contents are compared in large reads, the second file read by a
// thread of its own while the first is compared (PosixContent.cpp).
class PosixFileSystem final : public FileSystem {
public:
    int OpenRoot(const std::string& path, OpenFolder& out) override;
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out,
                  Links links) override;
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink,
             Detail detail) override;
    int Examine(const OpenFolder& folder, std::string_view name, EntryKind& kind,
                std::uint64_t& size) override;
    bool RequestsWait(const OpenFolder& folder) override;
    // From the thread's count of blocks read (getrusage).
    bool ThreadReadFromDisk() override;
    bool SpinningDisk(const OpenFolder& folder) override;
    void Close(OpenFolder& folder) override;
    // From RLIMIT_NOFILE, less the descriptors open now and a few to spare.
    std::size_t OpenFolderLimit() override;
    ContentComparison CompareFiles(const OpenFolder& firstFolder, std::string_view firstName,
                                   const OpenFolder& secondFolder, std::string_view secondName,
                                   std::uint64_t size, ContentWatcher* watcher) override;

    int MakeFolder(const OpenFolder& parent, std::string_view name) override;
    int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                 std::string_view toName, const FileCopy& how) override;
    int SetFolderAttributes(const OpenFolder& folder, const FolderAttributes& attributes) override;
};

// The file system the programs use; stateless, so one instance serves every thread.
PosixFileSystem& SystemFileSystem();

}  // namespace parvex::fs
