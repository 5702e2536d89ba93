#include "engine/SideWalk.h"

#include "engine/PathSeparator.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace parvex {
namespace {

// A folder's own failures (its listing, its entries that cannot be examined) come before
// those of its subfolders; its listing failure after its entries'.
constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();

// Folders a walk that only counts may keep open below the comparison's descent path.
constexpr std::size_t kCountRoom = 64;

// Entries of a long listing are counted into the progress this many at a time.
constexpr std::uint64_t kProgressStep = 1024;

// The listing of a folder read ahead, for a walk entering it; null when opening it failed (the
// walk tries again, and reports what it meets). What the job threw is thrown here. When the
// folder closes a cycle, the jobs of its subfolders, which open folders inside it, are dropped
// before it is refused and closed.
ListedFolder* TakeListed(ListingPool& pool, FileSystem& fileSystem, ListingPool::Job& job,
                         const DescentPath& path) {
    ListedFolder& listed = pool.Take(job);
    if (listed.exception || listed.openError != 0 || path.OnPath(listed.folder.id)) {
        pool.AbandonChildren(job);
    }
    if (listed.exception) {
        fileSystem.Close(listed.folder);
        std::rethrow_exception(listed.exception);
    }
    return listed.openError == 0 ? &listed : nullptr;
}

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

SideWalk::SideWalk(FileSystem& fileSystem, const std::string& root, const IgnoreSnapshot& ignore,
                   std::size_t openLimit, RunProgress* progress, RunProgress::SideIndex side)
    : fileSystem_(fileSystem),
      root_(root),
      filter_(ignore),
      path_(fileSystem, root, openLimit),
      progress_(progress),
      side_(side),
      pathLimit_(openLimit) {}

// Folders read ahead and never entered are waited for and closed before the path's folders,
// in which they were opened.
SideWalk::~SideWalk() {
    DropReadAhead();
}

void SideWalk::CountAhead(ListingPool& pool) {
    countPool_ = &pool;
}

bool SideWalk::RequestsWait() {
    const OpenFolder* root = path_.OpenAt(0);
    return root && fileSystem_.RequestsWait(*root);
}

void SideWalk::ReadAhead(ListingPool& pool, std::size_t readAhead, Detail detail, bool countAhead) {
    readAhead = std::min(readAhead, pathLimit_ / 2);
    if (readAhead == 0) {
        return;
    }
    pool_ = &pool;
    if (countAhead) {
        countPool_ = &pool;
    }
    pathLimit_ -= readAhead;
    path_.Restrict(pathLimit_);
    // Jobs open folders at most as deep as the path may go without closing its shallowest.
    budget_.emplace(filter_, detail, readAhead, pathLimit_ - 1);
    ahead_.resize(path_.Depth());
}

// Notes the subfolders of the folder just listed for the pool to open and list, in listing
// order, and has it start on as many as the budget allows. Links to folders are left to the
// walk: in a dense graph of links most are refused, and listing them ahead would be work
// thrown away.
void SideWalk::SubmitReadAhead(const FolderListing& listing) {
    if (!pool_) {
        return;
    }
    Ahead& level = ahead_.back();
    // A folder listed ahead had its first subfolders read ahead by its own job already.
    const std::uint32_t after = level.jobs.empty() ? 0 : level.jobs.back().first + 1;
    for (const FolderListing::Entry& entry : listing.entries) {
        if (entry.kind == EntryKind::Folder && entry.position >= after) {
            level.pending.emplace_back(entry.position, listing.Name(entry));
        }
    }
    TopUpReadAhead();
}

// Spends what the budget has on the subfolders the walk will enter soonest: those of the
// deepest folder first. A job opens its folder in a parent on the descent path, so only while
// the path closes none of its folders: down to the depth where the descriptor limit makes it
// close the shallowest ones.
void SideWalk::TopUpReadAhead() {
    for (std::size_t level = std::min(ahead_.size(), budget_->maxDepth); level-- > 0;) {
        Ahead& ahead = ahead_[level];
        const OpenFolder* parent = path_.OpenAt(level);
        if (!parent || ahead.pending.empty()) {
            continue;
        }
        std::size_t done = 0;
        for (auto& [position, name] : ahead.pending) {
            // Room first: a job submitted and not recorded would keep its folder open for good.
            auto& [at, job] = ahead.jobs.emplace_back(position, nullptr);
            job = pool_->Submit(*parent, name, level + 1, *budget_);
            if (!job) {
                ahead.jobs.pop_back();
                break;
            }
            ++done;
        }
        ahead.pending.erase(ahead.pending.begin(), ahead.pending.begin() + done);
        if (!ahead.pending.empty()) {
            return;  // the budget is spent
        }
    }
}

std::shared_ptr<ListingPool::Job> SideWalk::TakeReadAhead(std::uint32_t position) {
    if (!pool_) {
        return nullptr;
    }
    Ahead& level = ahead_.back();
    std::erase_if(level.pending, [&](const auto& pending) { return pending.first == position; });
    for (auto it = level.jobs.begin(); it != level.jobs.end(); ++it) {
        if (it->first == position) {
            std::shared_ptr<ListingPool::Job> job = std::move(it->second);
            level.jobs.erase(it);
            return job;
        }
    }
    return nullptr;
}

void SideWalk::DropReadAhead() {
    for (Ahead& level : ahead_) {
        for (auto& [position, job] : level.jobs) {
            pool_->Abandon(*job);
        }
        level.jobs.clear();
        level.pending.clear();
    }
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
    if (pool_ && path_.Depth() + 1 > pathLimit_) {
        DropReadAhead();  // entering closes the shallowest folder, maybe a job's parent
    }
    std::shared_ptr<ListingPool::Job> job = TakeReadAhead(position);
    ListedFolder* listed = job ? TakeListed(*pool_, fileSystem_, *job, path_) : nullptr;
    if (!listed) {
        job.reset();
    }
    const DescentPath::Refusal refusal =
        listed ? path_.Adopt(name, listed->folder, throughLink) : path_.Enter(name, throughLink);
    if (refusal) {
        Key key = key_;
        key.push_back(position + 1);
        Fail(key, kLast,
             {path_.Path() + kSeparator + std::string(name), refusal.error, refusal.kind});
        return false;
    }
    key_.push_back(position + 1);
    if (pool_) {
        try {
            auto& jobs = ahead_.emplace_back().jobs;
            if (job) {
                jobs.reserve(job->Children().size());
            }
        } catch (...) {
            if (job) {
                pool_->AbandonChildren(*job);
            }
            throw;
        }
        if (job) {
            for (auto& [index, child] : job->Children()) {
                ahead_.back().jobs.emplace_back(index, std::move(child));
            }
            job->Children().clear();
        }
    }
    entered_ = std::move(job);
    return true;
}

void SideWalk::Leave() {
    if (pool_) {
        for (auto& [position, job] : ahead_.back().jobs) {
            pool_->Abandon(*job);  // subfolders the walk did not enter after all
        }
        ahead_.pop_back();
    }
    path_.Leave();
    key_.pop_back();
}

const OpenFolder* SideWalk::Deepest(DescentPath& path, const Key& key) {
    int error;
    const OpenFolder* folder = path.Top(error);
    if (!folder) {
        Fail(key, kLast, {path.Path(), error, FailureKind::CannotList});
    }
    return folder;
}

void SideWalk::List(FolderListing& listing, Stream* stream) {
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
    } else if (const OpenFolder* folder = Deepest(path_, key_)) {
        listing.error = fileSystem_.List(*folder, filter_, sink, Detail::Kinds);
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
    SubmitReadAhead(listing);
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

FileCount SideWalk::CountListing(DescentPath& path, Key& key, FolderListing& folders,
                                 const ListedFolder* listed) {
    CountingSink sink(*this, folders);
    if (listed) {
        listed->listing.Replay(sink);
        folders.error = listed->listing.error;
    } else if (const OpenFolder* folder = Deepest(path, key)) {
        folders.error = fileSystem_.List(*folder, filter_, sink, Detail::Kinds);
    } else {
        return 0;
    }
    CheckCancelled();
    for (const FolderListing::Unexamined& entry : folders.unexamined) {
        Fail(key, entry.position,
             {path.Path() + kSeparator + entry.name, entry.error, FailureKind::CannotExamine});
    }
    if (folders.error != 0) {
        Fail(key, kLast, {path.Path(), folders.error, FailureKind::CannotList});
    }
    Listed(sink.entries, path);
    files_ += sink.files;
    return sink.files;
}

// Depth first, as a walk of this side alone would go, so that the same links are followed
// and the same folders refused. Where requests wait, the pool lists the subfolders ahead,
// kinds only, as far as the count's own budget allows.
FileCount SideWalk::CountBelow(std::string_view name, bool throughLink, std::uint32_t position) {
    if (const std::shared_ptr<ListingPool::Job> job = TakeReadAhead(position)) {
        pool_->Abandon(*job);  // read ahead with sizes the count does not need
    }
    Key key = key_;
    key.push_back(position + 1);
    int error;
    if (!path_.Top(error)) {
        Fail(key, kLast,
             {path_.Path() + kSeparator + std::string(name), error, FailureKind::CannotList});
        return 0;
    }
    const std::size_t room = path_.Lend(kCountRoom);
    std::optional<ListingPool::Budget> budget;
    std::size_t belowLimit = room;
    if (countPool_ && room >= 4) {
        budget.emplace(filter_, Detail::Kinds, room / 2, room - room / 2 - 1);
        belowLimit = room - room / 2;
    }
    DescentPath below(path_, belowLimit);
    if (const DescentPath::Refusal refusal = below.StartBelow(name, throughLink)) {
        Fail(key, kLast,
             {path_.Path() + kSeparator + std::string(name), refusal.error, refusal.kind});
        return 0;
    }
    struct Level {
        FolderListing folders;      // the subfolders only
        std::size_t next = 0;       // the next folder to enter
        std::size_t submitted = 0;  // the next folder to read ahead
        std::vector<std::pair<std::uint32_t, std::shared_ptr<ListingPool::Job>>> jobs;
    };
    std::vector<Level> levels(1);
    // Jobs open folders inside the path's folders: dropped before those are closed, however
    // the count ends.
    const auto drop = [&] {
        for (Level& level : levels) {
            for (auto& [at, job] : level.jobs) {
                countPool_->Abandon(*job);
            }
            level.jobs.clear();
        }
    };
    struct Dropping {
        const decltype(drop)& dropAll;
        ~Dropping() { dropAll(); }
    } dropping{drop};
    const auto readAhead = [&](std::size_t depth) {
        Level& level = levels[depth];
        const OpenFolder* parent = below.OpenAt(depth);
        if (!budget || depth + 1 > budget->maxDepth || !parent) {
            return;
        }
        for (; level.submitted < level.folders.entries.size(); ++level.submitted) {
            const FolderListing::Entry& folder = level.folders.entries[level.submitted];
            if (folder.kind != EntryKind::Folder ||
                (!level.jobs.empty() && folder.position <= level.jobs.back().first)) {
                continue;
            }
            auto& [at, job] = level.jobs.emplace_back(folder.position, nullptr);
            job = countPool_->Submit(*parent, std::string(level.folders.Name(folder)), depth + 1,
                                     *budget);
            if (!job) {
                level.jobs.pop_back();
                return;  // the budget is spent: tried again after the next folder
            }
        }
    };
    FileCount files = CountListing(below, key, levels[0].folders, nullptr);
    while (!levels.empty()) {
        readAhead(levels.size() - 1);
        Level& top = levels.back();
        if (top.next == top.folders.entries.size()) {
            for (auto& [at, job] : top.jobs) {
                countPool_->Abandon(*job);
            }
            levels.pop_back();
            if (!levels.empty()) {
                below.Leave();
                key.pop_back();
            }
            continue;
        }
        const FolderListing::Entry& folder = top.folders.entries[top.next++];
        const std::string childName(top.folders.Name(folder));
        const std::uint32_t childPosition = folder.position;
        const bool linked = folder.kind == EntryKind::LinkedFolder;
        if (budget && below.Depth() + 1 > belowLimit) {
            drop();  // entering closes the shallowest folder, maybe a job's parent
        }
        std::shared_ptr<ListingPool::Job> job;
        for (auto it = top.jobs.begin(); it != top.jobs.end(); ++it) {
            if (it->first == childPosition) {
                job = std::move(it->second);
                top.jobs.erase(it);
                break;
            }
        }
        ListedFolder* listed = job ? TakeListed(*countPool_, fileSystem_, *job, below) : nullptr;
        if (const DescentPath::Refusal refusal =
                listed ? below.Adopt(childName, listed->folder, linked)
                       : below.Enter(childName, linked)) {
            Key childKey = key;
            childKey.push_back(childPosition + 1);
            Fail(childKey, kLast,
                 {below.Path() + kSeparator + childName, refusal.error, refusal.kind});
            continue;
        }
        key.push_back(childPosition + 1);
        Level child;
        if (listed) {
            child.jobs = std::move(job->Children());
        }
        files += CountListing(below, key, child.folders, listed);
        levels.push_back(std::move(child));
    }
    return files;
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
