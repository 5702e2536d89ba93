#include <optional>

#include "engine/HelperThread.h"
#include "engine/SideWalk.h"

namespace parvex {
namespace {

// Folders a walk that only counts may keep open below the comparison's descent path.
constexpr std::size_t kCountRoom = 64;
// Below this room a count keeps its subtrees to itself.
constexpr std::size_t kLeastRoomToShare = 16;
// Subtrees counted on the helper's side at once: each thread runs two inside one another at
// most (see HelperThread), and two more wait in the queue, each holding the folder it lies in.
constexpr std::size_t kMostSubtrees = 4;
constexpr std::size_t kMostQueued = 2;

}  // namespace

// Counts the files of one listing and keeps its folders and its entries that cannot be
// examined, for a walk that only counts.
class SideWalk::CountingSink final : public EntrySink {
public:
    CountingSink(const SideWalk& side, FolderListing& folders) : side_(side), folders_(folders) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t /*size*/) override {
        ++entries;
        if (kind == EntryKind::File) {
            ++files;
        } else {
            folders_.Append(name, kind, 0, position_);
        }
        ++position_;
    }
    void Unexamined(std::string_view name, int error) override {
        folders_.unexamined.push_back({std::string(name), error, position_++});
    }
    bool Stopping() const override { return side_.progress_ && side_.progress_->Cancelled(); }

    FileCount files = 0;
    std::uint64_t entries = 0;

private:
    const SideWalk& side_;
    FolderListing& folders_;
    std::uint32_t position_ = 0;
};

// Counts the files in a folder on one side only and below it, depth first, as a walk of this
// side alone would go, so that the same links are followed and the same folders refused. It
// continues the side's path below its deepest folder; where the side's pool lists ahead of the
// counts, it reads the subfolders ahead, kinds only, within a budget of its own; where a
// helper thread waits for work, it hands it the last subfolder of its shallowest folder that
// it has yet to count, and takes the result when it gets there. A subtree handed over is
// counted the same way, on a path of its own that starts at the folder it lies in.
class SideWalk::FolderCount {
public:
    using Failures = std::vector<std::pair<Key, ListingFailure>>;

    // `key`: the counted folder's; `tally`: what each listing's files are added to as it is
    // listed; `helper`: where subtrees may go, or null.
    FolderCount(SideWalk& side, Key key, Failures& failures, FileCount& tally, HelperThread* helper,
                std::size_t subtreeLimit, bool onHelper)
        : side_(side),
          key_(std::move(key)),
          failures_(failures),
          tally_(tally),
          helper_(helper),
          subtreeLimit_(subtreeLimit),
          onHelper_(onHelper) {}

    // The walk's own count of the folder `name` of the side's deepest folder; `job`: the
    // folder's own, when the side read it ahead.
    FileCount Run(std::string_view name, bool throughLink, std::shared_ptr<ListingPool::Job> job);
    // The count of a subtree handed over, on `path`, which starts below its anchor.
    FileCount RunBelow(DescentPath& path, std::string_view name, bool throughLink);

private:
    class Subtree;
    struct Level {
        FolderListing folders;  // the subfolders only
        std::size_t next = 0;   // the next folder to enter
        // Folders from here on were handed over: their subtrees, by index in `folders`.
        std::size_t handedFrom = SIZE_MAX;
        std::vector<std::shared_ptr<Subtree>> handed;
    };

    FileCount Descend(DescentPath& path, FileCount files);
    FileCount List(DescentPath& path, FolderListing& folders,
                   const std::shared_ptr<ListingPool::Job>& job);
    bool Enter(DescentPath& path, const FolderListing::Entry& folder, std::string_view name,
               std::shared_ptr<ListingPool::Job>& job);
    void HandOver(const DescentPath& path);
    void WithdrawAll() noexcept;
    void Fail(const Key& folderKey, std::uint32_t position, ListingFailure failure) {
        Key key = folderKey;
        key.push_back(0);
        key.push_back(position);
        failures_.emplace_back(std::move(key), std::move(failure));
    }

    SideWalk& side_;
    Key key_;
    Failures& failures_;
    FileCount& tally_;
    HelperThread* helper_;
    std::size_t subtreeLimit_;      // folders a subtree handed over may keep open
    const bool onHelper_;           // counting a subtree handed over
    std::size_t firstKey_ = 0;      // key_'s length at the counted folder
    std::size_t handOverFrom_ = 0;  // the levels above have nothing left to hand over
    std::optional<ReadAhead> ahead_;
    std::vector<Level> levels_;
};

// A subtree handed over: where it lies, and what its count found.
class SideWalk::FolderCount::Subtree final : public HelperThread::Task {
public:
    Subtree(SideWalk& side, std::shared_ptr<const DescentPath::Anchor> anchor, std::string name,
            bool throughLink, Key key, HelperThread& helper, std::size_t limit)
        : side_(side),
          anchor_(std::move(anchor)),
          name_(std::move(name)),
          throughLink_(throughLink),
          key_(std::move(key)),
          helper_(helper),
          limit_(limit) {}

    void Run() override {
        try {
            DescentPath path(side_.fileSystem_, anchor_, limit_);
            FolderCount count(side_, key_, failures, files, &helper_, limit_, true);
            count.RunBelow(path, name_, throughLink_);
        } catch (const GiveBack&) {
            needsWalkOrder = true;
            failures.clear();
            files = 0;
        }
        anchor_.reset();  // its folder closes once nobody else holds it
    }

    FileCount files = 0;
    Failures failures;
    bool needsWalkOrder = false;

private:
    SideWalk& side_;
    std::shared_ptr<const DescentPath::Anchor> anchor_;
    const std::string name_;
    const bool throughLink_;
    const Key key_;
    HelperThread& helper_;
    const std::size_t limit_;
};

FileCount SideWalk::FolderCount::Run(std::string_view name, bool throughLink,
                                     std::shared_ptr<ListingPool::Job> job) {
    ListingPool::UnadoptedChildren unadopted(side_.pool_, job);
    const std::size_t room = side_.path_.MakeRoom(kCountRoom);
    std::size_t belowLimit = room;
    if (helper_ && room >= kLeastRoomToShare) {
        // Each subtree's own path, and the folder it lies in, which the walk may have closed.
        const std::size_t limit = room / kLeastRoomToShare;
        subtreeLimit_ = limit;
        belowLimit = room - kMostSubtrees * (limit + 1) - kMostQueued;
    } else if (side_.pool_ && side_.countAhead_ && room >= 8) {
        helper_ = nullptr;
        belowLimit = room - 2 * (room / 4);
        ahead_.emplace(*side_.pool_, side_.filter_, Detail::Kinds, Detail::Kinds, room / 4,
                       belowLimit - 1, side_.progress_, true);
    } else {
        helper_ = nullptr;
    }
    if (side_.anchored_ && throughLink && side_.path_.LinkLevels() > 0) {
        throw GiveBack();
    }
    DescentPath below(side_.path_, belowLimit);
    SharedFolder opened;
    if (job) {
        opened = std::move(job->Taken().folder);
    }
    if (const DescentPath::Refusal refusal =
            below.StartBelow(name, throughLink, std::move(opened))) {
        unadopted.Drop();
        Fail(key_, kLast, {side_.PathOf(name), refusal.error, refusal.kind});
        return 0;
    }
    if (ahead_) {
        ahead_->Entered(job.get());
    }
    unadopted.Drop();  // without a read-ahead of its own the count lists them itself
    levels_.resize(1);
    const FileCount files = List(below, levels_[0].folders, job);
    job.reset();
    return Descend(below, files);
}

FileCount SideWalk::FolderCount::RunBelow(DescentPath& path, std::string_view name,
                                          bool throughLink) {
    if (throughLink && path.LinkLevels() > 0) {
        throw GiveBack();
    }
    side_.CheckCancelled();
    if (const DescentPath::Refusal refusal = path.StartBelow(name, throughLink)) {
        Fail(key_, kLast,
             {path.Path() + kSeparator + std::string(name), refusal.error, refusal.kind});
        return 0;
    }
    levels_.resize(1);
    return Descend(path, List(path, levels_[0].folders, nullptr));
}

// The count below the folder just listed into the first level.
FileCount SideWalk::FolderCount::Descend(DescentPath& path, FileCount files) {
    firstKey_ = key_.size();
    try {
        while (!levels_.empty()) {
            Level& top = levels_.back();
            if (top.next == top.folders.entries.size()) {
                levels_.pop_back();
                handOverFrom_ = std::min(handOverFrom_, levels_.size());
                if (ahead_) {
                    ahead_->Left();
                }
                if (!levels_.empty()) {
                    path.Leave();
                    key_.pop_back();
                }
                continue;
            }
            if (helper_ && helper_->Wanted()) {
                HandOver(path);
            }
            side_.GiveBackIfDiskWaits(onHelper_);
            const std::size_t index = top.next++;
            const FolderListing::Entry& folder = top.folders.entries[index];
            if (index >= top.handedFrom) {
                Subtree& subtree = *top.handed[index - top.handedFrom];
                if (helper_->Collect(subtree) && !subtree.needsWalkOrder) {
                    files += subtree.files;
                    tally_ += subtree.files;
                    failures_.insert(failures_.end(),
                                     std::make_move_iterator(subtree.failures.begin()),
                                     std::make_move_iterator(subtree.failures.end()));
                    top.handed[index - top.handedFrom].reset();
                    continue;
                }
                if (subtree.needsWalkOrder && onHelper_) {
                    throw GiveBack();
                }
                top.handed[index - top.handedFrom].reset();
            }
            const std::string childName(top.folders.Name(folder));
            std::shared_ptr<ListingPool::Job> childJob;
            if (!Enter(path, folder, childName, childJob)) {
                continue;
            }
            Level child;
            files += List(path, child.folders, childJob);
            levels_.push_back(std::move(child));
        }
    } catch (...) {
        WithdrawAll();
        throw;
    }
    return files;
}

// Enters a subfolder of the deepest folder; false when that fails or is refused (noted).
bool SideWalk::FolderCount::Enter(DescentPath& path, const FolderListing::Entry& folder,
                                  std::string_view name, std::shared_ptr<ListingPool::Job>& job) {
    const bool linked = folder.kind == EntryKind::LinkedFolder;
    if ((onHelper_ || side_.anchored_) && linked && path.LinkLevels() > 0) {
        throw GiveBack();
    }
    if (const DescentPath::Refusal refusal =
            ahead_ ? ahead_->Enter(path, name, linked, folder.position, job)
                   : path.Enter(name, linked)) {
        Key childKey = key_;
        childKey.push_back(folder.position + 1);
        Fail(childKey, kLast,
             {path.Path() + kSeparator + std::string(name), refusal.error, refusal.kind});
        return false;
    }
    key_.push_back(folder.position + 1);
    return true;
}

// Hands the helper the last folder not yet entered nor handed over of the shallowest level
// that has one (of the deepest level, only while it has another one left for this count): the
// largest piece of work left, and the one needed last.
void SideWalk::FolderCount::HandOver(const DescentPath& path) {
    const std::size_t levels = HelperThread::LevelsToHandOver(levels_.size(), path.DepthAbove());
    for (std::size_t level = handOverFrom_; level < levels; ++level) {
        Level& at = levels_[level];
        const std::size_t end = std::min(at.handedFrom, at.folders.entries.size());
        const bool top = level + 1 == levels_.size();
        if (at.next + (top ? 1 : 0) >= end) {
            // Above the deepest level, nothing will be left to hand over here ever again.
            handOverFrom_ += !top && level == handOverFrom_ ? 1 : 0;
            continue;
        }
        std::shared_ptr<const DescentPath::Anchor> anchor = path.AnchorAt(level);
        if (!anchor) {
            continue;  // closed by the path to stay within its limit
        }
        const FolderListing::Entry& folder = at.folders.entries[end - 1];
        Key key(key_.begin(), key_.begin() + static_cast<std::ptrdiff_t>(firstKey_ + level));
        key.push_back(folder.position + 1);
        auto subtree = std::make_shared<Subtree>(
            side_, std::move(anchor), std::string(at.folders.Name(folder)),
            folder.kind == EntryKind::LinkedFolder, std::move(key), *helper_, subtreeLimit_);
        if (at.handedFrom == SIZE_MAX) {
            at.handed.resize(at.folders.entries.size() - (end - 1));
        } else {
            at.handed.insert(at.handed.begin(), nullptr);
        }
        at.handedFrom = end - 1;
        at.handed.front() = subtree;
        helper_->Publish(std::move(subtree));
        return;
    }
}

// Takes back or waits for every subtree handed over and not collected: they hold folders of
// this count's path, and their results are no longer wanted.
void SideWalk::FolderCount::WithdrawAll() noexcept {
    for (Level& level : levels_) {
        for (const std::shared_ptr<Subtree>& subtree : level.handed) {
            if (subtree) {
                helper_->Withdraw(*subtree);
            }
        }
    }
}

// Lists the deepest folder, keeping its subfolders: the files it holds.
FileCount SideWalk::FolderCount::List(DescentPath& path, FolderListing& folders,
                                      const std::shared_ptr<ListingPool::Job>& job) {
    CountingSink sink(side_, folders);
    if (job) {
        job->Taken().listing.Replay(sink);
        folders.error = job->Taken().listing.error;
    } else {
        int error;
        const OpenFolder* folder = path.Top(error);
        if (!folder) {
            Fail(key_, kLast, {path.Path(), error, FailureKind::CannotList});
            return 0;
        }
        folders.error = side_.ListFolder(*folder, sink);
    }
    side_.CheckCancelled();
    for (const FolderListing::Unexamined& entry : folders.unexamined) {
        Fail(key_, entry.position,
             {path.Path() + kSeparator + entry.name, entry.error, FailureKind::CannotExamine});
    }
    if (folders.error != 0) {
        Fail(key_, kLast, {path.Path(), folders.error, FailureKind::CannotList});
    }
    side_.Listed(sink.entries, path);
    tally_ += sink.files;
    if (ahead_) {
        ahead_->Listed(folders, path);
    }
    return sink.files;
}

FileCount SideWalk::CountBelow(std::string_view name, bool throughLink, std::uint32_t position) {
    Key key = key_;
    key.push_back(position + 1);
    if (!Folder()) {
        return 0;  // noted once for the folder it lies in
    }
    // Read ahead with sizes the count does not need, it is counted all the same: listed once.
    std::shared_ptr<ListingPool::Job> job;
    if (ahead_) {
        int error;
        job = ahead_->TakeListed(path_, name, position, error);
        if (error != 0) {
            Fail(key, kLast, {PathOf(name), error, FailureKind::CannotList});
            return 0;
        }
    }
    return FolderCount(*this, std::move(key), failures_, files_,
                       SharesSubtrees() ? helper_ : nullptr, 0, false)
        .Run(name, throughLink, std::move(job));
}

}  // namespace parvex
