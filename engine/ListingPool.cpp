#include "engine/ListingPool.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace parvex {
void FolderListing::Replay(EntrySink& sink) const {
    auto next = unexamined.begin();
    for (const Entry& entry : entries) {
        for (; next != unexamined.end() && next->position < entry.position; ++next) {
            sink.Unexamined(next->name, next->error);
        }
        sink.Add(Name(entry), entry.kind, entry.size);
    }
    for (; next != unexamined.end(); ++next) {
        sink.Unexamined(next->name, next->error);
    }
}

namespace {

// A listing that takes this long may have waited for the disk; one that took less did not
// (a folder of a few files answers in tens of microseconds from the cache). Only these ask the
// system whether the thread read from the disk, which costs a call of its own.
constexpr auto kSlowListing = std::chrono::microseconds(200);
// Slow listings that read from the disk before the pool grows, and the share of all listings
// they must be: a warm tree of which the system has dropped a few folders from its cache (it
// does, under memory pressure) reads a few blocks now and then, a cold one at every listing.
constexpr int kReadsBeforeGrowing = 16;
constexpr int kOneListingIn = 4;
// Once grown, the pool looks back every kWindow listings, and goes back to the threads it had
// when fewer than one listing in kOneListingOutOf read from the disk: the cache may have lacked
// only a few folders, and many threads over a warm tree take twice as long as one.
constexpr int kWindow = 512;
constexpr int kOneListingOutOf = 16;
// An examination that takes this long waited for the disk; one from the cache takes microseconds.
constexpr auto kSlowExamination = std::chrono::microseconds(50);
// Jobs queued before the one thread beside the walk is woken (see wakeAt_).
constexpr std::size_t kWakeBatch = 16;
// How long a walk that needs a job a thread is running waits for it without sleeping: most
// listings take less than a sleep and a wake-up.
constexpr auto kSpin = std::chrono::microseconds(50);
// Spins that ended with the job done earn one credit, those that did not cost eight; without
// credit the walk sleeps at once, and spins again only every kSpinProbe-th wait, to find out
// whether spins pay again.
constexpr int kMostSpinCredit = 64;
constexpr int kSpinProbe = 64;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

ListingPool::ListingPool(FileSystem& fileSystem, std::size_t threads,
                         std::size_t threadsWhenDiskWaits)
    : fileSystem_(fileSystem),
      examineAtOnce_(threads > 1),
      moreWhenDiskWaits_(threadsWhenDiskWaits > threads ? threadsWhenDiskWaits - threads : 0),
      wakeAt_(threads > 1 ? 1 : kWakeBatch),
      threadsAtStart_(threads),
      mostRunning_(threads) {
    // The rest start as jobs queue up with no thread waiting for them (see Work): a thread
    // costs hundreds of microseconds to start, and 64 of them started here made every walk
    // begin 20 ms late.
    started_ = threads_.Start(std::min<std::size_t>(threads, 1), [this] { Work(); });
}

ListingPool::~ListingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    threads_.Join();
}

bool ListingPool::Budget::TryTake() {
    std::size_t now = open.load(std::memory_order_relaxed);
    do {
        if (now >= maxOpen) {
            return false;
        }
    } while (!open.compare_exchange_weak(now, now + 1, std::memory_order_relaxed));
    return true;
}

namespace {

// Heap order: true when `b` is needed before `a`.
bool Later(const std::shared_ptr<ListingPool::Job>& a, const std::shared_ptr<ListingPool::Job>& b) {
    if (a->rank != b->rank) {
        return a->rank < b->rank;
    }
    return b->order < a->order;
}

}  // namespace

std::shared_ptr<ListingPool::Job> ListingPool::Submit(SharedFolder parent, std::string name,
                                                      std::size_t depth, WalkOrder order,
                                                      Budget& budget, bool countOnly) {
    if (depth > budget.maxDepth || !budget.TryTake()) {
        return nullptr;
    }
    if (budget.oldestFirst) {
        order.assign(1, budget.submitted.fetch_add(1, std::memory_order_relaxed));
    }
    std::shared_ptr<Job> job;
    bool wake;
    try {
        job = std::make_shared<Job>(std::move(parent), std::move(name), depth, std::move(order),
                                    budget, countOnly);
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        std::ranges::push_heap(queue_, Later);
        // A small budget (a count's) never queues a whole batch.
        // A thread that may not run a job now would only wake to sleep again.
        wake = idle_ > 0 && running_ < mostRunning_ &&
               queue_.size() >= std::min(wakeAt_, std::max<std::size_t>(1, budget.maxOpen / 2));
    } catch (...) {
        budget.Give();
        throw;
    }
    if (wake) {
        work_.notify_one();
    }
    return job;
}

ListedFolder& ListingPool::Take(Job& job) {
    std::unique_lock lock(mutex_);
    if (job.state_ == Job::State::Queued) {
        job.state_ = Job::State::Running;  // a thread that finds it in the queue passes it by
        lock.unlock();
        Run(job);
        lock.lock();
        job.state_ = Job::State::Done;
    } else if (job.state_ == Job::State::Running && wakeAt_ > 1 &&
               (spinCredit_ > 0 || ++waitsUnspun_ % kSpinProbe == 0)) {
        // Only beside the one thread of a warm local disk, and only while spins pay: where a
        // listing waits for the disk it is never done within the spin.
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (int spin = 1; job.state_ == Job::State::Running; ++spin) {
            CpuRelax();
            if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) {
                break;
            }
        }
        lock.lock();
        const bool paid = job.state_ == Job::State::Done;
        spinCredit_ = paid ? std::min(spinCredit_ + 1, kMostSpinCredit) : spinCredit_ - 8;
    }
    job.awaited_ = true;
    done_.wait(lock, [&] { return job.state_ == Job::State::Done; });
    job.budget.Give();  // its folder and listing are the walk's now
    job.budget.bytes.fetch_sub(std::exchange(job.bytes_, 0), std::memory_order_relaxed);
    return job.result_;
}

void ListingPool::Abandon(Job& job) {
    SharedFolder parent;  // let go outside the lock
    {
        std::unique_lock lock(mutex_);
        if (job.state_ == Job::State::Queued) {
            job.state_ = Job::State::Done;  // a thread that finds it in the queue passes it by
            parent = std::move(job.parent_);
            job.budget.Give();
            return;
        }
        job.awaited_ = true;
        done_.wait(lock, [&] { return job.state_ == Job::State::Done; });
    }
    AbandonChildren(job);
    job.result_.folder.reset();
    job.result_.listing = {};
    job.budget.Give();
    job.budget.bytes.fetch_sub(std::exchange(job.bytes_, 0), std::memory_order_relaxed);
}

void ListingPool::AbandonChildren(Job& job) {
    for (auto& [index, child] : job.children_) {
        if (child) {
            Abandon(*child);
        }
    }
    job.children_.clear();
}

// The files of one listing whose sizes the listing did not give, examined by the job that
// listed them and by the threads it asked to help.
struct ListingPool::Examination {
    Examination(const OpenFolder& folder, FolderListing& listing, std::vector<std::uint32_t> files,
                const RunProgress* progress)
        : folder(folder),
          listing(listing),
          files(std::move(files)),
          gone(this->files.size()),
          progress(progress) {}
    const OpenFolder& folder;
    FolderListing& listing;
    const std::vector<std::uint32_t> files;       // entries of the listing
    std::vector<char> gone;                       // by file: removed since it was listed
    const RunProgress* const progress;            // once cancelled, the rest is left
    std::atomic<std::size_t> next = 0;            // the next file to examine
    std::size_t asked = 0, joined = 0, left = 0;  // helpers, under the pool's lock
};

void ListingPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [this] {
            return stopping_ || !examinations_.empty() ||
                   (!queue_.empty() && running_ < mostRunning_);
        });
        --idle_;
        if (stopping_) {
            return;
        }
        if (!examinations_.empty()) {
            Examination& examination = *examinations_.back();
            examinations_.pop_back();
            ++examination.joined;
            lock.unlock();
            Examine(examination);
            lock.lock();
            ++examination.left;
            done_.notify_all();
            continue;
        }
        std::ranges::pop_heap(queue_, Later);
        const std::shared_ptr<Job> job = std::move(queue_.back());
        queue_.pop_back();
        if (job->state_ != Job::State::Queued) {
            continue;
        }
        job->state_ = Job::State::Running;
        ++running_;
        // More jobs wait and no thread is free to take them: one more thread, started by this
        // one rather than by the walk, until the pool has as many as it may.
        const bool grow = idle_ == 0 && !queue_.empty() && started_ < mostRunning_;
        started_ += grow ? 1 : 0;
        lock.unlock();
        if (grow && threads_.Start(1, [this] { Work(); }) == 0) {
            std::lock_guard undo(mutex_);
            --started_;
        }
        Run(*job);
        lock.lock();
        --running_;
        job->state_ = Job::State::Done;
        if (job->awaited_) {
            done_.notify_all();
        }
    }
}

namespace {

// Fills a listing read ahead, which ends early once the run is stopped, or once it would hold
// more than its budget has room for.
class JobSink final : public EntrySink {
public:
    JobSink(FolderListing& listing, const ListingPool::Budget& budget)
        : listing_(listing), fill_(listing), budget_(budget) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        fill_.Add(name, kind, size);
        // Asked as the listing's buffers grow, which they do by doubling.
        if (listing_.entries.size() == listing_.entries.capacity()) {
            tooLarge_ = listing_.Bytes() + budget_.bytes.load(std::memory_order_relaxed) >
                        ListingPool::Budget::kMostBytes;
        }
    }
    void Unexamined(std::string_view name, int error) override { fill_.Unexamined(name, error); }
    bool Stopping() const override { return tooLarge_ || budget_.Stopping(); }
    bool TooLarge() const { return tooLarge_; }

private:
    FolderListing& listing_;
    ListingSink fill_;
    const ListingPool::Budget& budget_;
    bool tooLarge_ = false;
};

}  // namespace

// Opens and lists one folder, and reads its subfolders ahead. The parent is let go as soon as
// the folder is open, so a job holds one descriptor at most once it runs.
void ListingPool::Run(Job& job) {
    ListedFolder& result = job.result_;
    try {
        OpenFolder opened;
        result.openError = fileSystem_.OpenChild(*job.parent_, job.name, opened, Links::Follow);
        job.parent_.reset();
        if (result.openError == 0) {
            result.folder = SharedFolder(fileSystem_, opened);
            JobSink sink(result.listing, job.budget);
            const Detail detail = job.countOnly ? Detail::Kinds
                                  : DiskWaits() ? job.budget.detailWhenDiskWaits
                                                : job.budget.detail;
            const bool atOnce = detail == Detail::Sizes && ExaminesAtOnce();
            const auto start = std::chrono::steady_clock::now();
            result.listing.error = fileSystem_.List(*result.folder, job.budget.filter, sink,
                                                    atOnce ? Detail::Kinds : detail);
            Listed(std::chrono::steady_clock::now() - start);
            if (sink.TooLarge()) {
                result.tooLarge = true;
                result.listing = {};
                result.folder.reset();
                return;
            }
            if (atOnce && !job.budget.Stopping()) {
                ExamineFiles(job);
            }
            job.bytes_ = result.listing.Bytes();
            job.budget.bytes.fetch_add(job.bytes_, std::memory_order_relaxed);
            if (!job.budget.Stopping()) {
                ReadAheadOf(job, job.budget);
            }
        }
    } catch (...) {
        job.parent_.reset();
        result.exception = std::current_exception();
    }
}

// Grows the pool once listings are seen to wait for the disk. Decided from what the system
// counts of the thread's reads, never from timings alone: a busy machine makes a warm listing
// slow too.
void ListingPool::Listed(std::chrono::steady_clock::duration took) {
    if (moreWhenDiskWaits_ == 0) {
        return;
    }
    const bool grown = DiskWaits();
    const int listings = listings_.fetch_add(1, std::memory_order_relaxed) + 1;
    const bool read = took >= kSlowListing && fileSystem_.ThreadReadFromDisk();
    const int reads = read ? readsFromDisk_.fetch_add(1, std::memory_order_relaxed) + 1
                           : readsFromDisk_.load(std::memory_order_relaxed);
    if (grown ? listings < kWindow
              : !read || reads < kReadsBeforeGrowing || reads * kOneListingIn < listings) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (stopping_ || DiskWaits() != grown || (grown && listings_ < kWindow)) {
        return;  // another thread decided
    }
    if (!grown) {
        diskWaits_ = true;
        wakeAt_ = 1;
        mostRunning_ = threadsAtStart_ + moreWhenDiskWaits_;
        work_.notify_all();
    } else if (readsFromDisk_ * kOneListingOutOf < listings_) {
        diskWaits_ = false;
        wakeAt_ = threadsAtStart_ > 1 ? 1 : kWakeBatch;
        mostRunning_ = threadsAtStart_;  // the others wait, started, for the disk to wait again
    }
    listings_ = 0;
    readsFromDisk_ = 0;
}

// Finds out the sizes of the files a listing of kinds only left without one, as a listing with
// sizes would: a file removed since is left out, one that cannot be examined keeps no size
// (the walk asks again where it needs it, and reports what it meets).
void ListingPool::ExamineFiles(Job& job) {
    FolderListing& listing = job.result_.listing;
    std::vector<std::uint32_t> files;
    for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
        const FolderListing::Entry& entry = listing.entries[i];
        if (entry.kind == EntryKind::File && entry.size == kUnknownSize) {
            files.push_back(i);
        }
    }
    if (files.empty()) {
        return;
    }
    Examination examination(*job.result_.folder, listing, std::move(files), job.budget.progress);
    ExamineAll(examination);
    if (std::ranges::none_of(examination.gone, [](char gone) { return gone != 0; })) {
        return;
    }
    FolderListing kept;
    kept.error = listing.error;
    kept.unexamined = std::move(listing.unexamined);
    std::size_t file = 0;
    for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
        const bool examined = file < examination.files.size() && examination.files[file] == i;
        if (!(examined && examination.gone[file])) {
            const FolderListing::Entry& entry = listing.entries[i];
            kept.Append(listing.Name(entry), entry.kind, entry.size, entry.position);
        }
        file += examined ? 1 : 0;
    }
    listing = std::move(kept);
}

void ListingPool::ExamineAtOnce(const OpenFolder& folder, FolderListing& listing,
                                std::vector<std::uint32_t> files, const RunProgress* progress) {
    if (files.size() < 2) {
        return;  // the walk examines it itself
    }
    Examination examination(folder, listing, std::move(files), progress);
    ExamineAll(examination);
}

// Examines the files on this thread and on as many waiting threads as there are pairs of
// files, and returns once all are done.
void ListingPool::ExamineAll(Examination& examination) {
    if (!examineAtOnce_) {
        // A local disk seen to wait: once the first files of a folder have brought its inodes in,
        // the others are examined from the cache, and waking a thread for them costs more than
        // examining them. Helpers are asked only once an examination is seen to wait.
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            if (!ExamineNext(examination)) {
                return;
            }
            if (std::chrono::steady_clock::now() - start > kSlowExamination) {
                break;
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        const std::size_t next = std::min(examination.next.load(), examination.files.size());
        examination.asked = std::min(idle_, (examination.files.size() - next) / 2);
        examinations_.insert(examinations_.end(), examination.asked, &examination);
    }
    for (std::size_t i = 0; i < examination.asked; ++i) {
        work_.notify_one();
    }
    Examine(examination);
    {
        // Helpers that did not come are not waited for; those that did are.
        std::unique_lock lock(mutex_);
        std::erase(examinations_, &examination);
        done_.wait(lock, [&] { return examination.left == examination.joined; });
    }
}

void ListingPool::Examine(Examination& examination) {
    while (ExamineNext(examination)) {
    }
}

// Examines the next file nobody has taken; false when none is left.
bool ListingPool::ExamineNext(Examination& examination) {
    const std::size_t file = examination.next++;
    if (file >= examination.files.size()) {
        return false;
    }
    if (examination.progress && examination.progress->Cancelled()) {
        return true;  // the run is stopped: what was examined is thrown away
    }
    FolderListing& listing = examination.listing;
    FolderListing::Entry& entry = listing.entries[examination.files[file]];
    EntryKind kind;
    std::uint64_t size;
    const int error = fileSystem_.Examine(examination.folder, listing.Name(entry), kind, size);
    if (error == 0) {
        entry.kind = kind;
        entry.size = size;
    }
    examination.gone[file] = error == ENOENT;
    return true;
}

// Links to folders are left to the walk: in a dense graph of links most are refused, and
// listing them ahead would be work thrown away.
bool ListingPool::ReadAheadOf(Job& job, Budget& budget) {
    const FolderListing& listing = job.result_.listing;
    for (; job.readAheadUpTo_ < listing.entries.size(); ++job.readAheadUpTo_) {
        const FolderListing::Entry& entry = listing.entries[job.readAheadUpTo_];
        if (entry.kind != EntryKind::Folder) {
            continue;
        }
        // Room first: a job submitted and not recorded would keep its folder open for good.
        auto& [position, child] = job.children_.emplace_back(entry.position, nullptr);
        try {
            WalkOrder order = job.order;
            order.push_back(entry.position);
            child = Submit(job.result_.folder, std::string(listing.Name(entry)), job.depth + 1,
                           std::move(order), budget, job.countOnly);
        } catch (...) {
            job.children_.pop_back();
            throw;
        }
        if (!child) {
            job.children_.pop_back();
            job.moreToReadAhead_.store(true, std::memory_order_release);
            return false;  // too deep, or the budget is spent
        }
    }
    job.moreToReadAhead_.store(false, std::memory_order_release);
    return true;
}

// Where the job's own budget ran out, a later one of the walk that holds it may have room: a
// folder's subfolders listed only once the walk stands in it cost the walk a round trip each.
bool ListingPool::ReadAheadRest(Job& job, Budget& budget) {
    if (!job.moreToReadAhead_.load(std::memory_order_acquire)) {
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        if (job.state_ != Job::State::Done) {
            return true;  // dropped, or still running: its thread reads ahead what it can
        }
    }
    if (!job.result_.folder || budget.Stopping()) {
        return true;
    }
    return ReadAheadOf(job, budget);
}

}  // namespace parvex
