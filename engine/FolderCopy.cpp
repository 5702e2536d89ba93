#include "engine/FolderCopy.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/DescentPath.h"

namespace parvex {
namespace {

// A folder opened by path, closed when it goes out of scope.
class ScopedFolder {
public:
    ScopedFolder(FileSystem& fileSystem, const std::string& path)
        : fileSystem_(fileSystem), error_(fileSystem.OpenRoot(path, folder_)) {}
    ~ScopedFolder() { fileSystem_.Close(folder_); }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    int Error() const { return error_; }
    const OpenFolder& Get() const { return folder_; }

private:
    FileSystem& fileSystem_;
    OpenFolder folder_;
    int error_;
};

// The folder that holds the last name of `path`, and that name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// True when the folder at `path` is also one of the folders its path passes through: a link
// back up, whose copy would hold itself.
bool ClosesACycle(FileSystem& fileSystem, const std::string& path, const FolderId& id) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const ScopedFolder ancestor(fileSystem, slash == 0 ? "/" : path.substr(0, slash));
        if (ancestor.Error() == 0 && ancestor.Get().id == id) {
            return true;
        }
    }
    return false;
}

// Names beginning with a full stop are never copied; the ignore list plays no part here.
class SkipDotNames final : public NameFilter {
public:
    bool Skips(std::string_view name) const override {
        return !name.empty() && name.front() == '.';
    }
};

struct Entry {
    std::string name;
    EntryKind kind;
};

class EntryList final : public EntrySink {
public:
    void Add(std::string_view name, EntryKind kind, std::uint64_t /*size*/) override {
        entries.push_back({std::string(name), kind});
    }
    void Unexamined(std::string_view /*name*/, int /*error*/) override { complete = false; }
    std::vector<Entry> entries;
    bool complete = true;
};

// The two walks share what the file system allows.
std::size_t WalkOpenLimit(FileSystem& fileSystem) {
    return std::max<std::size_t>(fileSystem.OpenFolderLimit() / 2, 1);
}

// One folder of the copy: the source's entries, and what its copy gets once they are in.
struct Frame {
    std::vector<Entry> entries;
    std::size_t next = 0;
    bool created = false;  // made by this copy, so it takes the source's attributes
    FolderAttributes attributes;
};

class FolderCopier {
public:
    FolderCopier(FileSystem& fileSystem, const std::string& source, const std::string& destination)
        : fileSystem_(fileSystem),
          from_(fileSystem, source, WalkOpenLimit(fileSystem)),
          to_(fileSystem, destination, WalkOpenLimit(fileSystem)) {}

    bool Run(bool rootCreated);

private:
    void Push(bool created);
    void Finish(const Frame& frame);
    void CopyEntry(const Entry& entry);

    FileSystem& fileSystem_;
    DescentPath from_, to_;
    std::vector<Frame> frames_;
    // Every destination folder of this copy; met in the source, it is the copy itself.
    std::unordered_set<FolderId, FolderIdHash> destinations_;
    bool complete_ = true;
};

bool FolderCopier::Run(bool rootCreated) {
    if (from_.Start() != 0 || to_.Start() != 0) {
        return false;
    }
    if (from_.TopId() == to_.TopId()) {
        return true;  // one folder: everything is already where it should be
    }
    destinations_.insert(to_.TopId());
    Push(rootCreated);
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.entries.size()) {
            Finish(frame);
            frames_.pop_back();
            if (!frames_.empty()) {
                from_.Leave();
                to_.Leave();
            }
            continue;
        }
        CopyEntry(frame.entries[frame.next++]);
    }
    return complete_;
}

// Lists the source folder just entered, as the next frame.
void FolderCopier::Push(bool created) {
    Frame& frame = frames_.emplace_back();
    frame.created = created;
    int error;
    const OpenFolder* source = from_.Top(error);
    if (source) {
        frame.attributes = source->attributes;
        EntryList list;
        error = fileSystem_.List(*source, SkipDotNames(), list);
        frame.entries = std::move(list.entries);
        complete_ = complete_ && list.complete;
    }
    complete_ = complete_ && error == 0;
}

// Set last: writing the content changes a folder's time, and a read-only source folder's
// bits would stop the content from going in.
void FolderCopier::Finish(const Frame& frame) {
    if (!frame.created) {
        return;
    }
    int error;
    const OpenFolder* copy = to_.Top(error);
    if (copy) {
        error = fileSystem_.SetFolderAttributes(*copy, frame.attributes);
    }
    complete_ = complete_ && error == 0;
}

void FolderCopier::CopyEntry(const Entry& entry) {
    int error;
    const OpenFolder* source = from_.Top(error);
    const OpenFolder* destination = source ? to_.Top(error) : nullptr;
    if (!destination) {
        complete_ = false;
        return;
    }
    if (entry.kind == EntryKind::File) {
        // Only what the list called missing is created; an existing file is never replaced.
        complete_ = fileSystem_.CopyFile(*source, entry.name, *destination, entry.name,
                                         CopyMode::CreateOnly) == 0 &&
                    complete_;
        return;
    }
    // A link back up the source is a cycle: that part cannot be copied.
    const bool entered = !from_.Enter(entry.name, entry.kind == EntryKind::LinkedFolder);
    if (entered && destinations_.contains(from_.TopId())) {
        from_.Leave();  // the copy itself, met inside its source
        return;
    }
    // Created even when the source cannot be entered: it stands empty on this side.
    const int made = fileSystem_.MakeFolder(*destination, entry.name);
    if (made != 0 && made != EEXIST) {
        complete_ = false;
    }
    if (!entered) {
        complete_ = false;
        return;
    }
    if (to_.Enter(entry.name, false)) {
        complete_ = false;
        from_.Leave();
        return;
    }
    destinations_.insert(to_.TopId());
    Push(made == 0);
}

}  // namespace

bool IsFolder(FileSystem& fileSystem, const std::string& path) {
    return ScopedFolder(fileSystem, path).Error() == 0;
}

int CopyFile(FileSystem& fileSystem, const std::string& source, const std::string& destination,
             CopyMode mode) {
    const auto [sourceFolder, sourceName] = SplitPath(source);
    const auto [destinationFolder, destinationName] = SplitPath(destination);
    const ScopedFolder from(fileSystem, sourceFolder);
    if (from.Error() != 0) {
        return from.Error();
    }
    const ScopedFolder to(fileSystem, destinationFolder);
    if (to.Error() != 0) {
        return to.Error();
    }
    return fileSystem.CopyFile(from.Get(), sourceName, to.Get(), destinationName, mode);
}

bool CopyFolder(FileSystem& fileSystem, const std::string& source, const std::string& destination) {
    {
        const ScopedFolder folder(fileSystem, source);
        if (folder.Error() != 0 || ClosesACycle(fileSystem, source, folder.Get().id)) {
            return false;  // nothing to copy, or a copy that would hold itself
        }
    }
    int made;
    {
        const auto [parentPath, name] = SplitPath(destination);
        const ScopedFolder parent(fileSystem, parentPath);
        made = parent.Error() != 0 ? parent.Error() : fileSystem.MakeFolder(parent.Get(), name);
    }
    const bool complete = FolderCopier(fileSystem, source, destination).Run(made == 0);
    return complete && (made == 0 || made == EEXIST);
}

}  // namespace parvex
