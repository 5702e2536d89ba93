#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Compare.h"
#include "engine/DescentPath.h"
#include "engine/FolderListing.h"
#include "engine/HelperThread.h"
#include "engine/ListingPool.h"
#include "engine/PathSeparator.h"
#include "engine/ReadAhead.h"
#include "engine/SkipFilter.h"

namespace parvex {

// One root's side of a comparison: its descent path, what it has counted and the failures it
// met. The comparison walks both sides in step, but each side's failures are given in the
// order a walk of that side alone would meet them: each failure carries the listing positions
// of the folders it lies in, and they are sorted by those at the end.
class SideWalk {
public:
    SideWalk(FileSystem& fileSystem, const std::string& root, const IgnoreSnapshot& ignore,
             std::size_t openLimit, RunProgress* progress, RunProgress::SideIndex side);

    // Failures with the listing positions of the folders they lie in (see Failures).
    using Key = std::vector<std::uint32_t>;
    using KeyedFailures = std::vector<std::pair<Key, ListingFailure>>;
    // What a walk of a folder pair on another thread needs of this side, taken on this side's
    // thread: the folder at `level` of the path (held open) and its place.
    struct Branch {
        FileSystem* fileSystem;
        const std::string* root;
        SkipFilter filter;
        RunProgress* progress;
        RunProgress::SideIndex side;
        HelperThread* helper;
        ListingPool* pool;  // told of the listings, and whether they wait for the disk
        std::shared_ptr<const DescentPath::Anchor> anchor;
        Key key;
        std::size_t openLimit;
    };
    // The folders above the path's first one (see DescentPath::DepthAbove).
    std::size_t DepthAbove() const { return path_.DepthAbove(); }
    // Null when the path has that folder closed now, or no folder pairs are handed over.
    std::optional<Branch> BranchAt(std::size_t level) const;
    // A side that starts below a branch of another; nothing is read ahead. It enters its first
    // folder with EnterFirst, and refuses, by throwing GiveBack, to enter a link below a
    // link or to go on once listings wait for the disk (GiveBackIfDiskWaits).
    explicit SideWalk(const Branch& branch);
    ~SideWalk();
    SideWalk(const SideWalk&) = delete;
    SideWalk& operator=(const SideWalk&) = delete;

    // Opens the root; false (with the failure noted) when it cannot be opened.
    bool Start();
    // Leaves the folder at `leaveOut` (a path below the root) out of every listing.
    void LeaveOut(const std::string& leaveOut);
    // True where the root's file system makes requests wait (see FileSystem::RequestsWait).
    bool RequestsWait();
    // True where the system says the root lies on a spinning disk.
    bool SpinningDisk();
    // Has `pool` open and list the subfolders of each folder this side lists, `readAhead` of
    // them at most, finding out `detail` (`detailWhenDiskWaits` once the pool sees listings
    // wait for the disk), and with `countAhead` those of the folders it only counts too;
    // before the first listing. The pool must outlive this side.
    void ReadAheadOn(ListingPool& pool, std::size_t readAhead, Detail detail,
                     Detail detailWhenDiskWaits, bool countAhead);
    // Has `pool` list ahead of the walks that only count, kinds only, and of nothing else.
    void CountAhead(ListingPool& pool);
    // True when the path has room to keep for subtrees handed over (ShareSubtrees).
    bool RoomToShare() const;
    // Has `helper` take subtrees of this side in place of the pool's read-ahead, while the pool
    // neither lists with many threads nor sees listings wait (see HelperThread): the folders this
    // side only counts, and with the other side's, folder pairs (see BranchAt). It must outlive
    // the side's walks.
    void ShareSubtrees(HelperThread& helper);
    // True while subtrees go to the helper: the pool then reads nothing ahead of this side, and
    // learns from the walk's own listings whether they wait for the disk.
    bool SharesSubtrees() const { return helper_ && !(pool_ && pool_->ExaminesAtOnce()); }
    // On a side started below a branch, or for a walk of this side on the helper thread
    // (`onHelper`): throws GiveBack once listings wait for the disk.
    void GiveBackIfDiskWaits(bool onHelper = false) const {
        if ((anchored_ || onHelper) && pool_ && pool_->DiskWaits()) {
            throw GiveBack();
        }
    }

    // Enters the folder `name` (at `position` in the deepest folder's listing); false, with
    // the failure noted, when it cannot be entered or is refused.
    bool Enter(std::string_view name, bool throughLink, std::uint32_t position);
    void Leave();
    // Enters the first folder of a side that starts below a branch, as Enter does.
    bool EnterFirst(std::string_view name, bool throughLink, std::uint32_t position);

    // Receives each entry of a listing of the deepest folder as it comes: a file, or a folder
    // with the files in it.
    class Stream {
    public:
        virtual void File(std::string_view name) = 0;
        virtual void Folder(std::string_view name, FileCount files) = 0;

    protected:
        ~Stream() = default;
    };

    // Asked by a listing that grew past what is held of a folder before its counterpart is
    // known: a stream when the counterpart turns out empty, so that the rest goes there.
    class Overflow {
    public:
        virtual Stream* Overflowed() = 0;

    protected:
        ~Overflow() = default;
    };

    // Lists the deepest folder into `listing`, kinds only unless it was read ahead; with a
    // `stream`, the entries go to it instead, as they come: a folder with nothing to match
    // against is never held. With `overflow`, a listing that grows past what is held asks it
    // whether to go on to a stream.
    void List(FolderListing& listing, Stream* stream = nullptr, Overflow* overflow = nullptr);
    // True when the folder just entered was listed ahead: List takes its listing as it is.
    bool ListedAhead() const { return entered_ != nullptr; }
    // True when the folder just entered was found too large to be held ahead.
    bool TooLargeAhead() const { return ahead_ && !entered_ && ahead_->TooLarge(); }
    // Finds out the size of a file the listing left without one. False when it is gone or
    // cannot be examined (noted): it is then left out.
    bool Examine(const FolderListing& listing, FolderListing::Entry& entry);
    // The files in the folder `name` of the deepest folder and below it, found by listing alone.
    FileCount CountBelow(std::string_view name, bool throughLink, std::uint32_t position);

    // The deepest folder, reopened if need be; null when it cannot be, with the failure noted
    // once for the folder however often it is asked.
    const OpenFolder* Folder();
    // The deepest folder while the path holds it open, else null; nothing is reopened or noted.
    SharedFolder Held() const { return path_.HeldAt(path_.Depth() - 1); }
    // The path of the entry `name` of the deepest folder, as failures give it.
    std::string PathOf(std::string_view name) const {
        return path_.Path() + kSeparator + std::string(name);
    }
    // Notes a failure of the entry at `position` of the deepest folder's listing.
    void FailAt(std::uint32_t position, ListingFailure failure) {
        Fail(key_, position, std::move(failure));
    }

    FileCount Files() const { return files_; }
    // The failures, in the order of a depth-first walk of this side alone.
    std::vector<ListingFailure> Failures();
    // The failures as they are, for a side that takes them over with Absorb.
    KeyedFailures TakeKeyedFailures() { return std::move(failures_); }
    // Takes over what a side that started below one of this side's branches found.
    void Absorb(KeyedFailures&& failures, FileCount files);

    // Throws ComparisonCancelled once the run is stopped.
    void CheckCancelled() const;

private:
    class CountingSink;
    class PairSink;
    class HoldingSink;
    class FolderCount;
    // A folder's own failures (its listing, its entries that cannot be examined) come before
    // those of its subfolders; its listing failure after its entries'.
    static constexpr std::uint32_t kLast = UINT32_MAX;

    void Fail(const Key& folderKey, std::uint32_t position, ListingFailure failure);
    int ListFolder(const OpenFolder& folder, EntrySink& sink);
    void Listed(std::uint64_t entries, const DescentPath& path);
    const OpenFolder* Deepest(DescentPath& path, const Key& key);

    FileSystem& fileSystem_;
    const std::string& root_;
    SkipFilter filter_;
    DescentPath path_;
    Key key_;  // position + 1 of each folder on the path below the root
    KeyedFailures failures_;
    FileCount files_ = 0;
    RunProgress* progress_;
    RunProgress::SideIndex side_;

    ListingPool* pool_ = nullptr;
    HelperThread* helper_ = nullptr;
    const bool anchored_ = false;  // started below a branch of another side
    std::size_t keyBase_ = 0;      // key_'s length at the path's first folder
    std::size_t branchLimit_ = 0;  // folders a side started below a branch may keep open
    bool countAhead_ = false;      // the pool lists ahead of the walks that only count
    std::size_t pathLimit_;  // what the descent path may keep open, less the read-ahead's share
    std::optional<ReadAhead> ahead_;  // the path's own, when the pool lists ahead of it
    // The job whose listing the next List takes, for the folder just entered.
    std::shared_ptr<ListingPool::Job> entered_;
    bool deepestFailed_ = false;  // the deepest folder could not be reopened (noted)
};

}  // namespace parvex
