#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/FolderListing.h"
#include "engine/RunProgress.h"
#include "engine/SharedFolder.h"
#include "engine/WorkerThreads.h"

namespace parvex {

// One folder opened and listed ahead of the walk that will enter it: the open folder and its
// listing, both taken over by the walk.
struct ListedFolder {
    SharedFolder folder;
    int openError = 0;  // what OpenChild returned; nothing else is set when it failed
    // The folder held more than the read-ahead may keep: the job gave up, and the walk lists
    // it itself, as it comes. Nothing else is set.
    bool tooLarge = false;
    FolderListing listing;
    std::exception_ptr exception;  // what List threw (out of memory), if anything
};

// Threads that open and list the folders a walk will enter next, so that the walk finds them
// listed: on a warm cache one thread lists the Secondary side beside the walk, which lists the
// Primary side itself; where requests wait (a network share, a FUSE daemon) many threads keep
// many requests in flight on both sides. A folder listed ahead has its own subfolders read
// ahead in turn, so the requests in flight do not depend on how many folders the walk's path
// happens to see. A walk that needs a listing nobody has started yet runs it itself, so it
// never waits on a queue.
//
// A job holds the folder it opens its folder in (SharedFolder), so the walk may close any
// folder of its path at any time: the folder stays open until the jobs inside it are done
// with it. Each job also keeps the identity of that folder, which the walk checks before it
// takes the listing as the one of its own child.
class ListingPool {
public:
    class Job;

    // What the read-ahead of one walk may hold: jobs not yet taken or dropped, how deep below
    // the walk's first folder they may open folders, what their listings find out, and when
    // they stop. A job holds one descriptor at most besides its share of a parent the walk has
    // closed, so the read-ahead keeps at most 2 · maxOpen folders open beyond the walk's own.
    struct Budget {
        Budget(const NameFilter& filter, Detail detail, Detail detailWhenDiskWaits,
               std::size_t maxOpen, std::size_t maxDepth, const RunProgress* progress,
               std::uint64_t rank)
            : filter(filter),
              detail(detail),
              detailWhenDiskWaits(detailWhenDiskWaits),
              maxOpen(maxOpen),
              maxDepth(maxDepth),
              progress(progress),
              rank(rank) {}
        bool TryTake();
        void Give() { open.fetch_sub(1, std::memory_order_relaxed); }
        // Bytes of listings the jobs of one budget may hold until the walk takes them: a folder
        // of many entries whose counterpart is empty is listed by the walk as it comes, never
        // held, and the read-ahead must not hold it either.
        static constexpr std::size_t kMostBytes = std::size_t{1} << 20;
        bool Stopping() const { return progress && progress->Cancelled(); }

        const NameFilter& filter;
        const Detail detail;
        // Once listings wait for the disk, the walk's own examinations would wait one by one:
        // the threads find out what it needs instead.
        const Detail detailWhenDiskWaits;
        const std::size_t maxOpen;
        const std::size_t maxDepth;
        const RunProgress* const progress;  // a listing ends early once it is cancelled
        // The jobs of a later budget run first: it belongs to a walk that the walk of an
        // earlier one waits for (a count of a folder on one side only).
        const std::uint64_t rank;
        // Jobs taken oldest first instead of in walk order: a walk that only counts needs
        // every folder all the same, and a thread that lists the very folder the walk wants
        // next makes the walk wait for it instead of listing another.
        bool oldestFirst = false;
        std::atomic<std::uint32_t> submitted = 0;
        std::atomic<std::size_t> open = 0;
        std::atomic<std::size_t> bytes = 0;  // held by listings done and not yet taken
    };

    // Where a job's folder lies below the walk's first folder: the listing positions of the
    // folders down to it. The walk enters folders in this order, so the threads take the job
    // the walk will need soonest, not the oldest: a walk that finds its next folder not yet
    // started lists it itself, and the thread's work ahead would be spent on folders needed
    // much later.
    using WalkOrder = std::vector<std::uint32_t>;

    // `threads`: how many list at once; `threadsWhenDiskWaits`: how many while listings are
    // seen to wait for the disk (a cold cache), which can serve many requests at once.
    ListingPool(FileSystem& fileSystem, std::size_t threads, std::size_t threadsWhenDiskWaits = 0);
    ~ListingPool();
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    // Queues the opening and listing of the folder `name` in `parent`, `depth` levels below the
    // walk's first folder, which the job holds until it has opened it, if `budget` has room
    // and allows that depth; else null. The budget must stay alive until the job is taken or
    // abandoned. `countOnly`: the walk will only count the folder's files, so the job and
    // those of its subfolders find out kinds only, whatever the budget's detail.
    std::shared_ptr<Job> Submit(SharedFolder parent, std::string name, std::size_t depth,
                                WalkOrder order, Budget& budget, bool countOnly = false);
    // True where the pool examines the files of one folder on many threads at once.
    bool ExaminesAtOnce() const { return examineAtOnce_ || DiskWaits(); }
    // Finds out the sizes of the `files` (entries of `listing`, in `folder`) that can be
    // examined, on this thread and on the threads waiting for work, and returns once all are
    // done. The others are left as they are, for the caller to examine and report.
    void ExamineAtOnce(const OpenFolder& folder, FolderListing& listing,
                       std::vector<std::uint32_t> files, const RunProgress* progress);
    // Counts a listing that took `took`, made on this thread, into whether listings wait for
    // the disk: the pool's own, and those a walk makes itself while the pool reads nothing
    // ahead (see SideWalk::SharesSubtrees).
    void Listed(std::chrono::steady_clock::duration took);
    // A rank for a new budget, above every earlier one.
    std::uint64_t NextRank() { return ++ranks_; }
    // True once listings were seen to wait for the disk: the pool has grown, and jobs find out
    // what their budget's detailWhenDiskWaits asks.
    bool DiskWaits() const { return diskWaits_.load(std::memory_order_relaxed); }
    // The job's folder and listing: run here if no thread has started it, else waited for.
    // The caller owns the folder from now on, and the jobs of its subfolders (Job::Children).
    ListedFolder& Take(Job& job);
    // Drops a job the walk no longer needs: one that has not started never will; one that has
    // is waited for (a listing asks whether the run stops), the jobs of its subfolders are
    // dropped, and the folder it opened is let go.
    void Abandon(Job& job);
    // Drops the jobs of a taken job's subfolders, when the walk will not enter it after all.
    void AbandonChildren(Job& job);
    // Reads ahead the subfolders of a job done and not yet taken that its own budget had no
    // room for, within `budget`, which must stay alive until the job is taken or abandoned.
    // False once `budget` is spent. For the walk that holds the job only.
    bool ReadAheadRest(Job& job, Budget& budget);

    // Drops, when it goes, the jobs a taken job read ahead below its folder that nobody adopted
    // (ReadAhead::Entered moves them out): a walk that fails between taking a job and entering
    // its folder must not leave them queued, to run after the walk and its budgets are gone.
    // `job` may be null (nothing was read ahead); `pool` is then never used.
    class UnadoptedChildren {
    public:
        UnadoptedChildren(ListingPool* pool, std::shared_ptr<Job> job)
            : pool_(pool), job_(std::move(job)) {}
        ~UnadoptedChildren() { Drop(); }
        UnadoptedChildren(const UnadoptedChildren&) = delete;
        UnadoptedChildren& operator=(const UnadoptedChildren&) = delete;
        // Drops them now (none once adopted), and lets the job go.
        void Drop() {
            if (job_) {
                pool_->AbandonChildren(*job_);
                job_.reset();
            }
        }

    private:
        ListingPool* const pool_;
        std::shared_ptr<Job> job_;
    };

private:
    struct Examination;

    void Work();
    void Run(Job& job);
    void ExamineFiles(Job& job);
    void ExamineAll(Examination& examination);
    void Examine(Examination& examination);
    bool ExamineNext(Examination& examination);
    bool ReadAheadOf(Job& job, Budget& budget);

    FileSystem& fileSystem_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    // A heap: the job the walks need soonest on top.
    std::vector<std::shared_ptr<Job>> queue_;
    // Examinations of listed files that threads waiting for work are asked to help with,
    // before any job: the job that listed the files waits for them.
    std::vector<Examination*> examinations_;
    // Where requests wait, a job lists kinds only and has its files examined by many threads
    // at once: the examinations of one folder are most of its requests, and one after another
    // they made each folder take as many round trips as it has files.
    const bool examineAtOnce_;
    std::atomic<std::uint64_t> ranks_ = 0;
    const std::size_t moreWhenDiskWaits_;  // threads to start once listings wait for the disk
    std::atomic<bool> diskWaits_ = false;
    // Listings done since the pool last grew or shrank (once grown: in this window), and of
    // them the slow ones that read from the disk.
    std::atomic<int> listings_ = 0;
    std::atomic<int> readsFromDisk_ = 0;
    bool stopping_ = false;
    std::size_t idle_ = 0;  // threads waiting for work, so a job wakes one only when one waits
    // Jobs queued before a waiting thread is woken. One thread beside the walk is woken for a
    // batch, not for every job: a wake costs more than a small listing, and a walk that needs
    // a job nobody has started runs it itself. Many threads are woken for every job, as each
    // request counts where requests wait.
    std::size_t wakeAt_;
    int spinCredit_ = 64;  // see Take; the walk's, under the lock
    int waitsUnspun_ = 0;
    const std::size_t threadsAtStart_;
    std::size_t started_ = 0;  // threads started, or being started
    std::size_t mostRunning_;  // threads that may run jobs at once, and be started
    std::size_t running_ = 0;  // threads running a job
    WorkerThreads threads_;
};

class ListingPool::Job {
public:
    Job(SharedFolder parent, std::string name, std::size_t depth, WalkOrder order, Budget& budget,
        bool countOnly)
        : parentId(parent->id),
          name(std::move(name)),
          depth(depth),
          order(std::move(order)),
          rank(budget.rank),
          countOnly(countOnly),
          budget(budget),
          parent_(std::move(parent)) {}
    const FolderId parentId;  // the folder `name` was opened in
    const std::string name;
    const std::size_t depth;
    const WalkOrder order;
    // The budget's: a job dropped while queued stays in the queue until a thread passes it
    // by, and its budget may be gone by then.
    const std::uint64_t rank;
    const bool countOnly;  // see ListingPool::Submit
    Budget& budget;

    // Once taken: the folder and its listing, as Take gave them.
    ListedFolder& Taken() { return result_; }
    // Once taken: the jobs of the folder's subfolders read ahead, by position in its listing.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Job>>>& Children() { return children_; }

private:
    friend class ListingPool;
    enum class State { Queued, Running, Done };
    std::atomic<State> state_ = State::Queued;  // changed under the pool's lock
    bool awaited_ = false;                      // a walk waits for it to be done
    SharedFolder parent_;  // held until the job has opened its folder, or is dropped
    ListedFolder result_;
    std::size_t bytes_ = 0;  // of its listing, counted in the budget until taken or dropped
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Job>>> children_;
    // The listing's entries whose subfolders were read ahead: all, unless a budget ran out.
    std::size_t readAheadUpTo_ = 0;
    std::atomic<bool> moreToReadAhead_ = false;
};

}  // namespace parvex
