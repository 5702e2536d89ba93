#include "engine/FolderCopy.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/DescentPath.h"
#include "engine/PathSeparator.h"

namespace parvex {
namespace {

// Everything is copied, names beginning with a full stop included: a backup that leaves out
// ".git" or ".env" without a word has lost them. Only the navigation entries are passed over.
class SkipNavigation final : public NameFilter {
public:
    bool Skips(const FolderId& /*folder*/, std::string_view name) const override {
        return name == "." || name == "..";
    }
};

struct Entry {
    std::string name;
    EntryKind kind;
    std::uint64_t size;  // files: as listed
};

class EntryList final : public EntrySink {
public:
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        entries.push_back({std::string(name), kind, size});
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

// What a refusal to enter a source folder is called in a copy.
int RefusalError(const DescentPath::Refusal& refusal) {
    switch (refusal.kind) {
        case FailureKind::FolderCycle:
            return kFolderCycle;
        case FailureKind::AlreadyEntered:
            return kAlreadyEntered;
        default:
            return refusal.error;
    }
}

bool IsCycle(const DescentPath::Refusal& refusal) {
    return refusal.kind == FailureKind::FolderCycle || refusal.kind == FailureKind::AlreadyEntered;
}

// One folder of the copy: the source's entries, and what its copy gets once they are in.
struct Frame {
    std::vector<Entry> entries;
    std::size_t next = 0;
    bool created = false;  // made by this copy, so it takes the source's attributes
    FolderAttributes attributes;
    // A copy that was there without room for the owner to write, opened up meanwhile: its
    // own attributes, given back unless the copy completes it.
    std::optional<FolderAttributes> widened;
    std::size_t failuresBefore = 0;  // a folder with no failure inside is complete
    std::string path;                // below the roots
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
    int AlreadyThere(std::string_view name, std::uint64_t size, const std::string& path);
    int CopyFolder(std::string_view name);
    void Push(bool created, std::string path);
    void Finish(const Frame& frame, bool stopped);
    void CopyChild(Frame& frame, const Entry& entry);
    void Fail(std::string path, int error);
    bool Stopped() const { return progress_ && progress_->Cancelled(); }

    FileSystem& fileSystem_;
    const CopyRequest& request_;
    CopyProgress* progress_;  // non-owning; may be null
    DescentPath from_, to_;
    std::vector<Frame> frames_;
    // The destination root and every destination folder of this copy: met in the source, it
    // is the other root of the comparison (which left it out too) or the copy itself.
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
    for (const CopyRoot root : {CopyRoot::Source, CopyRoot::Destination}) {
        DescentPath& path = root == CopyRoot::Source ? from_ : to_;
        const std::optional<FolderId>& compared =
            root == CopyRoot::Source ? request_.sourceRootId : request_.destinationRootId;
        int error = path.Start();
        if (error == 0 && compared && path.TopId() != *compared) {
            error = kRootReplaced;
        }
        if (error != 0) {
            outcome_.failedRoot = root;
            return error;
        }
    }
    destinations_.insert(to_.TopId());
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
        return RefusalError(refusal);  // cannot be opened, or a link back up: nothing is made
    }
    if (destinations_.contains(from_.TopId())) {
        return kFolderCycle;  // the destination root itself: a copy that would hold itself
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
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        // A stop leaves the folders at hand as a complete copy leaves them, only not complete.
        const bool stopped = Stopped();
        if (stopped || frame.next == frame.entries.size()) {
            Finish(frame, stopped);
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

// A file already at the destination, which a resumed copy meets: it counts as copied when it
// is its source byte for byte, as compared now, never assumed from its name or size.
int Copier::AlreadyThere(std::string_view name, std::uint64_t size, const std::string& path) {
    int error;
    const OpenFolder* source = from_.Top(error);
    const OpenFolder* destination = source ? to_.Top(error) : nullptr;
    if (!destination) {
        return error;
    }
    EntryKind kind;
    std::uint64_t there = 0;
    if ((error = fileSystem_.Examine(*destination, name, kind, there)) != 0) {
        return error;
    }
    if (kind != EntryKind::File) {
        return EISDIR;
    }
    if (there != size) {
        return kDifferentFileThere;
    }
    if (progress_) {
        progress_->Started(path);
    }
    const ContentComparison compared =
        fileSystem_.CompareFiles(*source, name, *destination, name, size, progress_);
    switch (compared.verdict) {
        case ContentVerdict::Same:
            ++outcome_.filesAlreadyThere;
            return 0;
        case ContentVerdict::Different:
            return kDifferentFileThere;
        case ContentVerdict::Failed:
            break;
    }
    return compared.inSecond && compared.error == kChangedWhileRead ? kDifferentFileThere
                                                                    : compared.error;
}

void Copier::Fail(std::string path, int error) {
    if (error == ECANCELED && Stopped()) {
        return;  // the stop is reported once, for the whole copy
    }
    auto reason =
        std::find_if(outcome_.failures.begin(), outcome_.failures.end(),
                     [error](const CopyFailures& failures) { return failures.error == error; });
    if (reason == outcome_.failures.end()) {
        reason = outcome_.failures.insert(reason, {error, 0, {}});
    }
    if (reason->paths.size() < kKeptCopyFailures) {
        reason->paths.push_back(std::move(path));
    }
    ++reason->count;
    ++outcome_.failureCount;
}

// Lists the source folder just entered, as the next frame.
void Copier::Push(bool created, std::string path) {
    Frame& frame = frames_.emplace_back();
    frame.created = created;
    frame.path = std::move(path);
    frame.failuresBefore = outcome_.failureCount;
    int error;
    // A folder made private by a copy that was stopped, or read-only in its source, takes
    // what is missing only while its owner may write in it.
    const OpenFolder* copy = created ? nullptr : to_.Top(error);
    if (copy && copy->attributes.mode != 0 && (copy->attributes.mode & 0700) != 0700) {
        FolderAttributes writable = copy->attributes;
        writable.mode |= 0700;
        if (fileSystem_.SetFolderAttributes(*copy, writable) == 0) {
            frame.widened = copy->attributes;
        }
    }
    const OpenFolder* source = from_.Top(error);
    if (source) {
        frame.attributes = source->attributes;
        EntryList list;
        error = fileSystem_.List(*source, SkipNavigation(), list, Detail::Sizes);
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
// bits would stop the content from going in. A folder the copy made takes its source's,
// never wider, whatever became of its content; one that was there takes them once the copy
// has completed it, and otherwise gets its own back.
void Copier::Finish(const Frame& frame, bool stopped) {
    const bool complete = !stopped && outcome_.failureCount == frame.failuresBefore;
    const FolderAttributes* attributes = complete || frame.created ? &frame.attributes
                                         : frame.widened           ? &*frame.widened
                                                                   : nullptr;
    if (!attributes) {
        return;
    }
    int error;
    const OpenFolder* copy = to_.Top(error);
    if (copy) {
        error = fileSystem_.SetFolderAttributes(*copy, *attributes);
    }
    if (error != 0) {
        Fail(frame.path, error);
    }
}

void Copier::CopyChild(Frame& frame, const Entry& entry) {
    std::string path = frame.path + kSeparator + entry.name;
    if (entry.kind == EntryKind::File) {
        // Only what the list called missing is created; an existing file is never replaced.
        int error = CopyOneFile(entry.name, path, {CopyMode::CreateOnly, 0, progress_});
        if (error == EEXIST) {
            error = AlreadyThere(entry.name, entry.size, path);
        }
        if (error != 0) {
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
        from_.Leave();  // the other root, or the copy itself, met inside the source
        return;
    }
    if (refused && IsCycle(refused)) {
        Fail(std::move(path), RefusalError(refused));  // a cycle copies nothing, not even a folder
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
