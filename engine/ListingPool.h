#pragma once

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

// Threads that list folders opened by a walk, so that the system calls of many folders run at
// once: every core works whatever the shape of the trees, and on a slow file system several
// requests are in flight. A walk that needs a listing nobody has started yet runs it itself,
// so a walk never waits on a queue.
class ListingPool {
public:
    class Job;

    ListingPool(FileSystem& fileSystem, std::size_t threads);
    ~ListingPool();
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    // Queues the listing of an open folder; the filter must outlive the job.
    std::shared_ptr<Job> Submit(const OpenFolder& folder, const NameFilter& filter);
    // The job's listing: run here if no thread has started it, else waited for.
    ListedFolder& Take(Job& job);

private:
    void Work();
    static void Run(FileSystem& fileSystem, Job& job);

    FileSystem& fileSystem_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::size_t idle_ = 0;  // threads waiting for work, so a job wakes one only when one waits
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
