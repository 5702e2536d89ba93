#pragma once

#include "platform/fs/FolderLister.h"

namespace parvex::fs {

// Lists real folders with openat/getdents64/statx, in the order the file system returns.
// Entries whose type the listing already gives as a folder cost no stat; files cost one
// statx for their size; links and unknown types are followed, and a link that leads nowhere
// is a file with the link's own size.
class PosixFolderLister final : public FolderLister {
public:
    int OpenRoot(const std::string& path, OpenFolder& out) override;
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out) override;
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) override;
    void Close(OpenFolder& folder) override;
};

// Opens a folder by path for listing; a path too long for one call is walked a name at a
// time. Returns a descriptor, or -1 with `error` set.
int OpenFolderByPath(const std::string& path, int& error);

// The lister the programs use; stateless, so one instance serves every thread.
PosixFolderLister& SystemLister();

}  // namespace parvex::fs
