#include "engine/FolderCopy.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/DescentPath.h"
#include "engine/PathSeparator.h"

namespace parvex {
namespace {

// Names beginning with a full stop are never copied; the ignore list plays no part here.
class SkipDotNames final : public NameFilter {
public:
    bool Skips(const FolderId& /*folder*/, std::string_view name) const override {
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
    void Unexamined(std::string_view name, int error) override {
        unexamined.emplace_back(std::string(name), error);
    }
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, int>> unexamined;
};

// The two walks share what the file system allows.
std::size_t WalkOpenLimit(FileSystem& fileSystem) {
    return std::max<std::size_t>(fileSystem.OpenFolderLimit() / 2, 1);
}

// The folder part of a path and its last name.
std::pair<std::string_view, std::string_view> SplitLast(std::string_view path) {
    const std::size_t slash = path.rfind(kSeparator);
    if (slash == std::string_view::npos) {
        return {{}, path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// One folder of the copy: the source's entries, and what its copy gets once they are in.
struct Frame {
    std::vector<Entry> entries;
    std::size_t next = 0;
    bool created = false;  // made by this copy, so it takes the source's attributes
    FolderAttributes attributes;
    std::string path;  // below the roots
};

class Copier {
public:
    Copier(FileSystem& fileSystem, const CopyRequest& request, CopyProgress* progress)
        : fileSystem_(fileSystem),
          request_(request),
          progress_(progress),
          from_(fileSystem, request.sourceRoot, WalkOpenLimit(fileSystem), Links::Follow),
          to_(fileSystem, request.destinationRoot, WalkOpenLimit(fileSystem), Links::Refuse) {}

    CopyOutcome Run();

private:
    int EnterParents();
    int CopyOneFile(std::string_view name, const std::string& path, const FileCopy& how);
    int CopyFolder(std::string_view name);
    void Push(bool created, std::string path);
    void Finish(const Frame& frame);
    void CopyChild(Frame& frame, const Entry& entry);
    void Fail(std::string path, int error);
    bool Stopped() const { return progress_ && progress_->Cancelled(); }

    FileSystem& fileSystem_;
    const CopyRequest& request_;
    CopyProgress* progress_;  // non-owning; may be null
    DescentPath from_, to_;
    std::vector<Frame> frames_;
    // Every destination folder of this copy; met in the source, it is the copy itself.
    std::unordered_set<FolderId, FolderIdHash> destinations_;
    CopyOutcome outcome_;
};

CopyOutcome Copier::Run() {
    const auto [parent, name] = SplitLast(request_.path);
    if (name.empty()) {
        outcome_.error = EINVAL;
    } else if (const int error = EnterParents()) {
        outcome_.error = error;
    } else if (request_.folder) {
        outcome_.error = CopyFolder(name);
    } else {
        outcome_.error =
            CopyOneFile(name, request_.path, {request_.mode, request_.replacedSize, progress_});
    }
    return std::move(outcome_);
}

// Opens both roots and the folders that hold the entry: on the source side as the comparison
// saw them, links followed; on the destination side never through a link.
int Copier::EnterParents() {
    if (const int error = from_.Start()) {
        return error;
    }
    if (const int error = to_.Start()) {
        return error;
    }
    std::string_view parents = SplitLast(request_.path).first;
    while (!parents.empty()) {
        const std::size_t slash = parents.find(kSeparator);
        const std::string_view name = parents.substr(0, slash);
        if (const DescentPath::Refusal refusal = from_.Enter(name, false)) {
            return refusal.error;
        }
        if (const DescentPath::Refusal refusal = to_.Enter(name, false)) {
            return refusal.error;
        }
        parents = slash == std::string_view::npos ? std::string_view() : parents.substr(slash + 1);
    }
    return 0;
}

int Copier::CopyOneFile(std::string_view name, const std::string& path, const FileCopy& how) {
    int error;
    const OpenFolder* source = from_.Top(error);
    const OpenFolder* destination = source ? to_.Top(error) : nullptr;
    if (!destination) {
        return error;
    }
    if (progress_) {
        progress_->Started(path);
    }
    error = fileSystem_.CopyFile(*source, name, *destination, name, how);
    if (error == 0) {
        ++outcome_.filesCopied;
        if (progress_) {
            progress_->Finished();
        }
    }
    return error;
}

// The row's folder: made (or found) at the destination, then filled.
int Copier::CopyFolder(std::string_view name) {
    if (const DescentPath::Refusal refusal = from_.Enter(name, false)) {
        return refusal.error;  // cannot be opened, or a link back up: a copy that holds itself
    }
    int error;
    const OpenFolder* destination = to_.Top(error);
    if (!destination) {
        return error;
    }
    const int made = fileSystem_.MakeFolder(*destination, name);
    if (made != 0 && made != EEXIST) {
        return made;
    }
    if (const DescentPath::Refusal refusal = to_.Enter(name, false)) {
        return refusal.error;  // a file, or a link, stands in its place
    }
    if (from_.TopId() == to_.TopId()) {
        return 0;  // one folder: everything is already where it should be
    }
    destinations_.insert(to_.TopId());
    Push(made == 0, request_.path);
    while (!frames_.empty() && !Stopped()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.entries.size()) {
            Finish(frame);
            frames_.pop_back();
            from_.Leave();
            to_.Leave();
            continue;
        }
        const Entry entry = std::move(frame.entries[frame.next++]);
        CopyChild(frame, entry);
    }
    return Stopped() ? ECANCELED : 0;
}

void Copier::Fail(std::string path, int error) {
    if (error == ECANCELED && Stopped()) {
        return;  // the stop is reported once, for the whole copy
    }
    if (outcome_.failures.size() < kKeptCopyFailures) {
        outcome_.failures.push_back({std::move(path), error});
    }
    ++outcome_.failureCount;
}

// Lists the source folder just entered, as the next frame.
void Copier::Push(bool created, std::string path) {
    Frame& frame = frames_.emplace_back();
    frame.created = created;
    frame.path = std::move(path);
    int error;
    const OpenFolder* source = from_.Top(error);
    if (source) {
        frame.attributes = source->attributes;
        EntryList list;
        error = fileSystem_.List(*source, SkipDotNames(), list, Detail::Sizes);
        frame.entries = std::move(list.entries);
        for (auto& [name, unexamined] : list.unexamined) {
            Fail(frame.path + kSeparator + name, unexamined);
        }
    }
    if (error != 0) {
        Fail(frame.path, error);
    }
}

// Set last: writing the content changes a folder's time, and a read-only source folder's
// bits would stop the content from going in.
void Copier::Finish(const Frame& frame) {
    if (!frame.created) {
        return;
    }
    int error;
    const OpenFolder* copy = to_.Top(error);
    if (copy) {
        error = fileSystem_.SetFolderAttributes(*copy, frame.attributes);
    }
    if (error != 0) {
        Fail(frame.path, error);
    }
}

void Copier::CopyChild(Frame& frame, const Entry& entry) {
    std::string path = frame.path + kSeparator + entry.name;
    if (entry.kind == EntryKind::File) {
        // Only what the list called missing is created; an existing file is never replaced.
        if (const int error = CopyOneFile(entry.name, path, {CopyMode::CreateOnly, 0, progress_})) {
            Fail(std::move(path), error);
        }
        return;
    }
    int error;
    const OpenFolder* destination = to_.Top(error);
    if (!destination) {
        Fail(std::move(path), error);
        return;
    }
    // A link back up the source is a cycle: that part cannot be copied.
    const DescentPath::Refusal refused =
        from_.Enter(entry.name, entry.kind == EntryKind::LinkedFolder);
    if (!refused && destinations_.contains(from_.TopId())) {
        from_.Leave();  // the copy itself, met inside its source
        return;
    }
    // Created even when the source cannot be entered: it stands empty on this side.
    const int made = fileSystem_.MakeFolder(*destination, entry.name);
    if (refused) {
        Fail(std::move(path), refused.error);
        return;
    }
    if (made != 0 && made != EEXIST) {
        from_.Leave();
        Fail(std::move(path), made);
        return;
    }
    if (const DescentPath::Refusal refusal = to_.Enter(entry.name, false)) {
        from_.Leave();
        Fail(std::move(path), refusal.error);
        return;
    }
    destinations_.insert(to_.TopId());
    Push(made == 0, std::move(path));
}

}  // namespace

CopyOutcome CopyEntry(FileSystem& fileSystem, const CopyRequest& request, CopyProgress* progress) {
    return Copier(fileSystem, request, progress).Run();
}

}  // namespace parvex
