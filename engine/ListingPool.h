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
#include <vector>

#include "engine/FileSystem.h"

namespace parvex {

// The entries of one folder, listed ahead of the walk that will use them: the names back to
// back in one string, so a large folder costs little more than the tree will.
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
    std::string names;
    std::vector<Entry> entries;
    std::vector<Unexamined> unexamined;
    int error = 0;                 // what List returned
    std::exception_ptr exception;  // what List threw (out of memory), if anything

    // Delivers the entries as the file system delivered them.
    void Replay(EntrySink& sink) const;
};

// Threads that list folders opened ahead of the walks, so that on a slow file system (a
// network share, a slow bus, a cold disk) many requests are in flight instead of one. A walk
// that needs a listing nobody has started yet runs it itself, so it never waits on a queue.
//
// The threads work only while listings wait for the file system. While listings are served
// from memory the walks list alone: measured on a 2-core machine, threads listing beside the
// walks made a warm 1,000,000-entry comparison slower (more time in the kernel), a lopsided
// one included. The walks sample their own listings so that the pool notices when the file
// system turns slow.
class ListingPool {
public:
    class Job;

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

    // Queues the listing of an open folder; the filter must outlive the job.
    std::shared_ptr<Job> Submit(const OpenFolder& folder, const NameFilter& filter);
    // The job's listing: run here if no thread has started it, else waited for.
    ListedFolder& Take(Job& job);
    // Drops a job the walk no longer needs: one that has not started never will; one that has
    // is waited for, so its folder can be closed.
    void Abandon(Job& job);

private:
    void Work();
    void Run(Job& job);
    void Note(bool waited);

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
    std::vector<std::thread> threads_;
};

class ListingPool::Job {
public:
    Job(const OpenFolder& folder, const NameFilter& filter) : folder(folder), filter(filter) {}
    const OpenFolder folder;
    const NameFilter& filter;

private:
    friend class ListingPool;
    enum class State { Queued, Running, Done } state_ = State::Queued;
    bool awaited_ = false;  // a walk waits for it to be done
    ListedFolder result_;
};

}  // namespace parvex
