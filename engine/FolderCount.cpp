#include <optional>

#include "engine/SideWalk.h"

namespace parvex {
namespace {

// Folders a walk that only counts may keep open below the comparison's descent path.
constexpr std::size_t kCountRoom = 64;

}  // namespace

// Counts the files in a folder on one side only and below it, depth first, as a walk of this
// side alone would go, so that the same links are followed and the same folders refused. It
// continues the side's path below its deepest folder; where the side's pool lists ahead of the
// counts, it reads the subfolders ahead, kinds only, within a budget of its own.
class SideWalk::FolderCount {
public:
    FolderCount(SideWalk& side, Key key) : side_(side), key_(std::move(key)) {}

    // `job`: the folder's own, when the side read it ahead.
    FileCount Run(std::string_view name, bool throughLink, std::shared_ptr<ListingPool::Job> job);

private:
    struct Level {
        FolderListing folders;  // the subfolders only
        std::size_t next = 0;   // the next folder to enter
    };

    FileCount List(DescentPath& path, FolderListing& folders,
                   const std::shared_ptr<ListingPool::Job>& job);

    SideWalk& side_;
    Key key_;
    std::optional<ReadAhead> ahead_;
};

FileCount SideWalk::FolderCount::Run(std::string_view name, bool throughLink,
                                     std::shared_ptr<ListingPool::Job> job) {
    ListingPool::UnadoptedChildren unadopted(side_.pool_, job);
    const std::size_t room = side_.path_.MakeRoom(kCountRoom);
    std::size_t belowLimit = room;
    if (side_.pool_ && side_.countAhead_ && room >= 8) {
        belowLimit = room - 2 * (room / 4);
        ahead_.emplace(*side_.pool_, side_.filter_, Detail::Kinds, Detail::Kinds, room / 4,
                       belowLimit - 1, side_.progress_, true);
    }
    DescentPath below(side_.path_, belowLimit);
    SharedFolder opened;
    if (job) {
        opened = std::move(job->Taken().folder);
    }
    if (const DescentPath::Refusal refusal =
            below.StartBelow(name, throughLink, std::move(opened))) {
        unadopted.Drop();
        side_.Fail(key_, kLast, {side_.PathOf(name), refusal.error, refusal.kind});
        return 0;
    }
    if (ahead_) {
        ahead_->Entered(job.get());
    }
    unadopted.Drop();  // without a read-ahead of its own the count lists them itself
    std::vector<Level> levels(1);
    FileCount files = List(below, levels[0].folders, job);
    job.reset();
    while (!levels.empty()) {
        Level& top = levels.back();
        if (top.next == top.folders.entries.size()) {
            levels.pop_back();
            if (ahead_) {
                ahead_->Left();
            }
            if (!levels.empty()) {
                below.Leave();
                key_.pop_back();
            }
            continue;
        }
        const FolderListing::Entry& folder = top.folders.entries[top.next++];
        const std::string childName(top.folders.Name(folder));
        const std::uint32_t childPosition = folder.position;
        const bool linked = folder.kind == EntryKind::LinkedFolder;
        std::shared_ptr<ListingPool::Job> childJob;
        if (const DescentPath::Refusal refusal =
                ahead_ ? ahead_->Enter(below, childName, linked, childPosition, childJob)
                       : below.Enter(childName, linked)) {
            Key childKey = key_;
            childKey.push_back(childPosition + 1);
            side_.Fail(childKey, kLast,
                       {below.Path() + kSeparator + childName, refusal.error, refusal.kind});
            continue;
        }
        key_.push_back(childPosition + 1);
        Level child;
        files += List(below, child.folders, childJob);
        levels.push_back(std::move(child));
    }
    return files;
}

FileCount SideWalk::FolderCount::List(DescentPath& path, FolderListing& folders,
                                      const std::shared_ptr<ListingPool::Job>& job) {
    const FileCount files = side_.CountListing(path, key_, folders, job ? &job->Taken() : nullptr);
    if (ahead_) {
        ahead_->Listed(folders, path);
    }
    return files;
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
    return FolderCount(*this, std::move(key)).Run(name, throughLink, std::move(job));
}

}  // namespace parvex
