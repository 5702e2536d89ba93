#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/FileSystem.h"

namespace parvex {

// One folder opened and listed ahead of the walk that will enter it: the open folder, then
// the entries with the names back to back in one string, so a large folder costs little more
// than the tree will.
struct ListedFolder {
    struct Entry {
        std::size_t nameOffset;
        std::uint32_t nameLength;
        EntryKind kind;
        std::uint64_t size;
    };
    struct Unexamined {
        std::string name;
        int error;
    };
    OpenFolder folder;  // taken over by whoever takes the listing
    int openError = 0;  // what OpenChild returned; nothing else is set when it failed
    std::string names;
    std::vector<Entry> entries;
    std::vector<Unexamined> unexamined;
    int error = 0;                 // what List returned
    std::exception_ptr exception;  // what List threw (out of memory), if anything

    // Delivers the entries as the file system delivered them.
    void Replay(EntrySink& sink) const;
};

// Threads that open and list the folders a walk will enter next, so that on a slow file
// system (a network share, a slow bus, a cold disk) many requests are in flight instead of
// one. A folder listed ahead has its own subfolders read ahead in turn, so the requests in
// flight do not depend on how many folders the walk's path happens to see. A walk that needs
// a listing nobody has started yet runs it itself, so it never waits on a queue.
//
// The threads work only while listings wait for the file system; the oldest folders go first,
// those the walks need next. While listings are served from memory the walks list alone:
// measured on a 2-core machine, threads listing beside the walks made a warm comparison
// slower (more time in the kernel, a good part of it in waking threads), and even a tree
// compared with an empty folder, which leaves a core idle, was no faster with a thread
// listing beside its walk. The walks sample their own listings so that the pool notices when
// the file system turns slow.
class ListingPool {
public:
    class Job;

    // What the read-ahead of one walk may hold: folders opened and not yet taken (each holds
    // a descriptor), and how deep below the root it may open them.
    struct Budget {
        Budget(const NameFilter& filter, std::size_t maxOpen, std::size_t maxDepth)
            : filter(filter), maxOpen(maxOpen), maxDepth(maxDepth) {}
        bool TryTake();
        void Give() { open.fetch_sub(1, std::memory_order_relaxed); }

        const NameFilter& filter;
        const std::size_t maxOpen;
        const std::size_t maxDepth;
        std::atomic<std::size_t> open = 0;
    };

    // `threads`: how many list at once on a slow file system. `always`: as if the file system
    // were always slow (tests of the read-ahead use it on memory).
    ListingPool(FileSystem& fileSystem, std::size_t threads, bool always = false);
    ~ListingPool();
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    // True while recent listings waited for the file system: reading ahead pays.
    bool Slow() const { return always_ || waiting_.load(std::memory_order_relaxed) > 0; }

    // Lists a folder for a walk that did not read it ahead, now and then noting whether the
    // listing waited.
    int ListSampled(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink);

    // Queues the opening and listing of the folder `name` in `parent`, `depth` levels below the
    // root, if `budget` has room and allows that depth; else null. The parent must stay open, and
    // the budget alive, until the job is taken or abandoned.
    std::shared_ptr<Job> Submit(const OpenFolder& parent, std::string name, std::size_t depth,
                                Budget& budget);
    // The job's folder and listing: run here if no thread has started it, else waited for.
    // The caller owns the folder from now on, and the jobs of its subfolders (Job::Children).
    ListedFolder& Take(Job& job);
    // Drops a job the walk no longer needs: one that has not started never will; one that has
    // is waited for, the jobs of its subfolders are dropped, and the folder it opened is closed.
    void Abandon(Job& job);
    // Drops the jobs of a taken job's subfolders, when the walk will not enter it after all.
    void AbandonChildren(Job& job);

private:
    void Work();
    void Run(Job& job);
    void ReadAheadOf(Job& job);
    void Note(bool waited);
    void StartThreads();  // with mutex_ held

    FileSystem& fileSystem_;
    const bool always_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::size_t idle_ = 0;  // threads waiting for work, so a job wakes one only when one waits
    // Listings that waited, less those that did not, within bounds: above zero the file
    // system is slow.
    std::atomic<int> waiting_ = 0;
    std::atomic<unsigned> sampled_ = 0;
    const std::size_t threadCount_;
    std::vector<std::thread> threads_;  // started when first needed
};

class ListingPool::Job {
public:
    Job(const OpenFolder& parent, std::string name, std::size_t depth, Budget& budget)
        : parent(parent), name(std::move(name)), depth(depth), budget(budget) {}
    const OpenFolder parent;
    const std::string name;
    const std::size_t depth;
    Budget& budget;

    // Once taken: the folder and its listing, as Take gave them.
    const ListedFolder& Taken() const { return result_; }
    // Once taken: the jobs of the folder's subfolders read ahead, by index in its entries.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Job>>>& Children() { return children_; }

private:
    friend class ListingPool;
    enum class State { Queued, Running, Done } state_ = State::Queued;
    bool awaited_ = false;  // a walk waits for it to be done
    ListedFolder result_;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Job>>> children_;
};

}  // namespace parvex
