#include "engine/SideWalk.h"

#include "engine/PathSeparator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace parvex {
namespace {

// Entries of a long listing are counted into the progress this many at a time.
constexpr std::uint64_t kProgressStep = 1024;
// Bytes of a listing with nothing to match against that are held before it is handed on (see
// HoldingSink).
constexpr std::size_t kMostHeld = 256 * 1024;
// Folders the side of a folder pair handed over may keep open, and how many such sides may hold
// folders at once: two running on each thread, one inside the other, and two queued.
constexpr std::size_t kBranchLimit = 8;
constexpr std::size_t kMostBranches = 6;

}  // namespace

// Fills a listing, or hands each entry on as it is listed (a folder once its files are
// counted).
class SideWalk::PairSink final : public EntrySink {
public:
    PairSink(SideWalk& side, FolderListing& listing, Stream* stream)
        : side_(side), listing_(listing), stream_(stream) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        if (stream_) {
            if (kind == EntryKind::File) {
                ++side_.files_;
                stream_->File(name);
            } else {
                stream_->Folder(name,
                                side_.CountBelow(name, kind == EntryKind::LinkedFolder, position_));
            }
        } else {
            listing_.Append(name, kind, size, position_);
        }
        ++position_;
        Count();
    }
    void Unexamined(std::string_view name, int error) override {
        listing_.unexamined.push_back({std::string(name), error, position_++});
        Count();
    }
    bool Stopping() const override { return side_.progress_ && side_.progress_->Cancelled(); }
    // The entries from now on go to `stream`.
    void SetStream(Stream* stream) { stream_ = stream; }
    // Counts what the progress has not been told yet.
    void Flush() {
        side_.Listed(counted_, side_.path_);
        counted_ = 0;
    }

private:
    void Count() {
        if (++counted_ == kProgressStep) {
            Flush();
            side_.CheckCancelled();
        }
    }

    SideWalk& side_;
    FolderListing& listing_;
    Stream* stream_;
    std::uint32_t position_ = 0;
    std::uint64_t counted_ = 0;
};

// Holds the entries of a listing up to a bound, then hands them on, and each one as it comes
// from then on. Without an overflow, it is a listing that goes to a stream: its subfolders are
// read ahead before the stream counts them one after another (where requests wait, the walk
// listed each of them itself, each with few requests in flight; beside the one thread of a warm
// local disk it does not pay, that thread being busy already). With one, it is a listing no
// folder pair read ahead, whose counterpart is not known yet: at the bound the overflow is
// asked whether the counterpart is empty, and only then are the entries handed on, to a stream.
class SideWalk::HoldingSink final : public EntrySink {
public:
    HoldingSink(SideWalk& side, PairSink& next, Overflow* overflow = nullptr)
        : side_(side), next_(next), overflow_(overflow) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        if (released_) {
            next_.Add(name, kind, size);
            return;
        }
        fill_.Add(name, kind, size);
        if (!bounded_ && held.Bytes() > kMostHeld) {
            bounded_ = true;
            if (!overflow_) {
                Release();
            } else if (Stream* stream = overflow_->Overflowed()) {
                next_.SetStream(stream);
                Release();
            }
        }
    }
    void Unexamined(std::string_view name, int error) override {
        if (released_) {
            next_.Unexamined(name, error);
        } else {
            fill_.Unexamined(name, error);
        }
    }
    bool Stopping() const override { return next_.Stopping(); }
    // Hands the entries held on (reading their subfolders ahead first, without an overflow);
    // each one as it comes from then on.
    void Release() {
        if (released_) {
            return;
        }
        released_ = true;
        if (!overflow_) {
            side_.ahead_->Listed(held, side_.path_, true);
        }
        held.Replay(next_);
        held = {};
    }
    bool Released() const { return released_; }

    FolderListing held;  // until released

private:
    SideWalk& side_;
    PairSink& next_;
    Overflow* const overflow_;
    ListingSink fill_{held};
    bool bounded_ = false;
    bool released_ = false;
};

SideWalk::SideWalk(FileSystem& fileSystem, const std::string& root, const IgnoreSnapshot& ignore,
                   std::size_t openLimit, RunProgress* progress, RunProgress::SideIndex side)
    : fileSystem_(fileSystem),
      root_(root),
      filter_(ignore),
      path_(fileSystem, root, openLimit),
      progress_(progress),
      side_(side),
      pathLimit_(openLimit) {}

SideWalk::SideWalk(const Branch& branch)
    : fileSystem_(*branch.fileSystem),
      root_(*branch.root),
      filter_(branch.filter),
      path_(*branch.fileSystem, branch.anchor, branch.openLimit),
      key_(branch.key),
      progress_(branch.progress),
      side_(branch.side),
      pool_(branch.pool),
      helper_(branch.helper),
      anchored_(true),
      keyBase_(branch.key.size() + 1),
      branchLimit_(branch.openLimit),
      pathLimit_(branch.openLimit) {}

// Jobs read ahead and never taken are dropped first: the budget they answer to is the side's.
SideWalk::~SideWalk() {
    entered_.reset();
    ahead_.reset();
}

void SideWalk::CountAhead(ListingPool& pool) {
    pool_ = &pool;
    countAhead_ = true;
}

// Each folder pair handed over holds its own path and the folder it lies in, which this
// path may have closed meanwhile.
constexpr std::size_t kBranchReserve = kMostBranches * (kBranchLimit + 1);

bool SideWalk::RoomToShare() const {
    return pathLimit_ >= 2 * kBranchReserve;
}

void SideWalk::ShareSubtrees(HelperThread& helper) {
    helper_ = &helper;
    pathLimit_ -= kBranchReserve;
    path_.Restrict(pathLimit_);
    branchLimit_ = kBranchLimit;
}

std::optional<SideWalk::Branch> SideWalk::BranchAt(std::size_t level) const {
    if (!helper_ || branchLimit_ == 0) {
        return std::nullopt;
    }
    std::shared_ptr<const DescentPath::Anchor> anchor = path_.AnchorAt(level);
    if (!anchor) {
        return std::nullopt;
    }
    return Branch{&fileSystem_,
                  &root_,
                  filter_,
                  progress_,
                  side_,
                  helper_,
                  pool_,
                  std::move(anchor),
                  Key(key_.begin(), key_.begin() + static_cast<std::ptrdiff_t>(keyBase_ + level)),
                  branchLimit_};
}

void SideWalk::Absorb(KeyedFailures&& failures, FileCount files) {
    failures_.insert(failures_.end(), std::make_move_iterator(failures.begin()),
                     std::make_move_iterator(failures.end()));
    files_ += files;
}

bool SideWalk::RequestsWait() {
    const SharedFolder root = path_.HeldAt(0);
    return root && fileSystem_.RequestsWait(*root);
}

bool SideWalk::SpinningDisk() {
    const SharedFolder root = path_.HeldAt(0);
    return root && fileSystem_.SpinningDisk(*root);
}

// A job holds at most one descriptor and one share of a parent the path has closed, so the
// path gives up twice the read-ahead's budget.
void SideWalk::ReadAheadOn(ListingPool& pool, std::size_t readAhead, Detail detail,
                           Detail detailWhenDiskWaits, bool countAhead) {
    pool_ = &pool;
    countAhead_ = countAhead;
    readAhead = std::min(readAhead, pathLimit_ / 4);
    if (readAhead == 0) {
        return;
    }
    pathLimit_ -= 2 * readAhead;
    path_.Restrict(pathLimit_);
    ahead_.emplace(pool, filter_, detail, detailWhenDiskWaits, readAhead, pathLimit_ - 1,
                   progress_);
    ahead_->Entered(nullptr);  // the root
}

bool SideWalk::Start() {
    if (const int error = path_.Start()) {
        Fail(key_, kLast, {root_, error, FailureKind::CannotList});
        return false;
    }
    return true;
}

void SideWalk::LeaveOut(const std::string& leaveOut) {
    // The folder to leave out is found as the walk will meet it: links followed.
    const std::size_t slash = leaveOut.rfind(kSeparator);
    std::string name = leaveOut.substr(slash == std::string::npos ? 0 : slash + 1);
    OpenFolder parent;
    if (slash == std::string::npos) {
        filter_.LeaveOut(path_.TopId(), std::move(name));
    } else if (fileSystem_.OpenRoot(root_ + kSeparator + leaveOut.substr(0, slash), parent) == 0) {
        filter_.LeaveOut(parent.id, std::move(name));
        fileSystem_.Close(parent);
    }
}

bool SideWalk::Enter(std::string_view name, bool throughLink, std::uint32_t position) {
    if (anchored_ && throughLink && path_.LinkLevels() > 0) {
        throw GiveBack();
    }
    std::shared_ptr<ListingPool::Job> job;
    const DescentPath::Refusal refusal =
        ahead_ ? ahead_->Enter(path_, name, throughLink, position, job)
               : path_.Enter(name, throughLink);
    if (refusal) {
        Key key = key_;
        key.push_back(position + 1);
        Fail(key, kLast, {PathOf(name), refusal.error, refusal.kind});
        return false;
    }
    key_.push_back(position + 1);
    entered_ = std::move(job);
    deepestFailed_ = false;
    return true;
}

bool SideWalk::EnterFirst(std::string_view name, bool throughLink, std::uint32_t position) {
    if (throughLink && path_.LinkLevels() > 0) {
        throw GiveBack();
    }
    if (const DescentPath::Refusal refusal = path_.StartBelow(name, throughLink)) {
        Key key = key_;
        key.push_back(position + 1);
        Fail(key, kLast, {PathOf(name), refusal.error, refusal.kind});
        return false;
    }
    key_.push_back(position + 1);
    deepestFailed_ = false;
    return true;
}

void SideWalk::Leave() {
    entered_.reset();
    if (ahead_) {
        ahead_->Left();  // subfolders the walk did not enter after all
    }
    path_.Leave();
    key_.pop_back();
    deepestFailed_ = false;
}

const OpenFolder* SideWalk::Folder() {
    if (deepestFailed_) {
        return nullptr;
    }
    const OpenFolder* folder = Deepest(path_, key_);
    deepestFailed_ = !folder;
    return folder;
}

const OpenFolder* SideWalk::Deepest(DescentPath& path, const Key& key) {
    int error;
    const OpenFolder* folder = path.Top(error);
    if (!folder) {
        Fail(key, kLast, {path.Path(), error, FailureKind::CannotList});
    }
    return folder;
}

void SideWalk::List(FolderListing& listing, Stream* stream, Overflow* overflow) {
    PairSink sink(*this, listing, stream);
    if (const std::shared_ptr<ListingPool::Job> job = std::move(entered_)) {
        // Read ahead: taken over, or handed on and dropped with the job.
        FolderListing& listed = job->Taken().listing;
        if (stream) {
            listed.Replay(sink);
            listing.error = listed.error;
        } else {
            listing = std::move(listed);
            Listed(listing.entries.size() + listing.unexamined.size(), path_);
        }
    } else if (const OpenFolder* folder = Folder()) {
        if (overflow) {
            HoldingSink bounded(*this, sink, overflow);
            const int error = ListFolder(*folder, bounded);
            if (!bounded.Released()) {
                listing = std::move(bounded.held);
                Listed(listing.entries.size() + listing.unexamined.size(), path_);
            }
            listing.error = error;
        } else if (stream && ahead_ && pool_->ExaminesAtOnce()) {
            HoldingSink holding(*this, sink);
            listing.error = fileSystem_.List(*folder, filter_, holding, Detail::Kinds);
            CheckCancelled();
            holding.Release();
        } else {
            listing.error = ListFolder(*folder, sink);
        }
    } else {
        return;
    }
    CheckCancelled();
    sink.Flush();
    for (const FolderListing::Entry& entry : listing.entries) {
        files_ += entry.kind == EntryKind::File ? 1 : 0;
    }
    for (const FolderListing::Unexamined& entry : listing.unexamined) {
        Fail(key_, entry.position,
             {path_.Path() + kSeparator + entry.name, entry.error, FailureKind::CannotExamine});
    }
    if (listing.error != 0) {
        Fail(key_, kLast, {path_.Path(), listing.error, FailureKind::CannotList});
    }
    if (ahead_ && !SharesSubtrees()) {
        ahead_->Listed(listing, path_);
    }
}

// Lists kinds only; while the pool reads nothing ahead, it is told how long the listing took.
int SideWalk::ListFolder(const OpenFolder& folder, EntrySink& sink) {
    if (!pool_ || !SharesSubtrees()) {
        return fileSystem_.List(folder, filter_, sink, Detail::Kinds);
    }
    const auto start = std::chrono::steady_clock::now();
    const int error = fileSystem_.List(folder, filter_, sink, Detail::Kinds);
    pool_->Listed(std::chrono::steady_clock::now() - start);
    return error;
}

bool SideWalk::Examine(const FolderListing& listing, FolderListing::Entry& entry) {
    int error;
    EntryKind kind = entry.kind;
    std::uint64_t size = entry.size;
    if (const OpenFolder* folder = path_.Top(error)) {
        error = fileSystem_.Examine(*folder, listing.Name(entry), kind, size);
    }
    const FileCount wasFile = entry.kind == EntryKind::File ? 1 : 0;
    if (error != 0) {
        entry.state = FolderListing::State::Gone;
        files_ -= wasFile;
        if (error != ENOENT) {  // removed since it was listed: no longer on this side
            Fail(key_, entry.position,
                 {path_.Path() + kSeparator + std::string(listing.Name(entry)), error,
                  FailureKind::CannotExamine});
        }
        return false;
    }
    files_ += (kind == EntryKind::File ? 1 : 0) - wasFile;
    entry.kind = kind;
    entry.size = size;
    return true;
}

void SideWalk::Fail(const Key& folderKey, std::uint32_t position, ListingFailure failure) {
    Key key = folderKey;
    key.push_back(0);
    key.push_back(position);
    failures_.emplace_back(std::move(key), std::move(failure));
}

void SideWalk::Listed(std::uint64_t entries, const DescentPath& path) {
    if (progress_) {
        progress_->Listed(side_, entries);
        if (progress_->FolderRequested()) {
            progress_->SetFolder(path.Path());
        }
    }
}

void SideWalk::CheckCancelled() const {
    if (progress_ && progress_->Cancelled()) {
        throw ComparisonCancelled();
    }
}

std::vector<ListingFailure> SideWalk::Failures() {
    std::ranges::stable_sort(failures_, {}, [](const auto& failure) { return failure.first; });
    std::vector<ListingFailure> failures;
    failures.reserve(failures_.size());
    for (auto& [key, failure] : failures_) {
        failures.push_back(std::move(failure));
    }
    return failures;
}

}  // namespace parvex
