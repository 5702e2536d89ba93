#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/WorkerThreads.h"

namespace parvex {

// Thrown by a walk on another thread that gives its subtree back to the walk that handed it
// over, which then walks it itself: at a link below a link, whose entering depends on which
// such links that walk entered before, so it is done in its order; and once listings wait for
// the disk, where the pool's many threads serve that walk better.
struct GiveBack {};

// A second thread beside the walk where a folder takes a few microseconds (a warm local disk):
// handing one folder to another thread costs about as much as listing it, so the thread takes
// whole subtrees instead (folder pairs, folders on one side only to count), published only
// while a thread waits for work. A thread waiting for a subtree it published runs others
// meanwhile, so both cores stay busy however the subtrees fall.
class HelperThread {
public:
    // One piece of work, done by whichever thread gets to it first.
    class Task {
    public:
        virtual ~Task() = default;
        virtual void Run() = 0;

    private:
        friend class HelperThread;
        enum class State { Queued, Running, Done };
        State state_ = State::Queued;  // under the helper's lock
        std::exception_ptr error_;
    };

    HelperThread();
    ~HelperThread();  // every task published must have been collected or withdrawn
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // True while a thread waits for work that nobody has published yet.
    bool Wanted() const {
        return waiting_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed);
    }
    // Queues `task` for a thread that waits for work.
    void Publish(std::shared_ptr<Task> task);
    // Returns once `task` is done elsewhere (true), running other tasks meanwhile, and rethrows
    // what it threw; false, with the task taken back, when no thread has started it: the
    // caller counts that subtree itself, on the path it stands on.
    bool Collect(Task& task);
    // Takes `task` back unless a thread has started it, then waits for it to end; for an owner
    // that gives up before collecting it (the run stopped, memory ran out).
    void Withdraw(Task& task) noexcept;

    // How many of a walk's first `levels` levels it hands subtrees over from, its first folder
    // lying `depthAbove` levels below the root: none deeper than kMostHandOverDepth, as each
    // hand-over copies the identities of the folders above, and a deep chain holds little else.
    static std::size_t LevelsToHandOver(std::size_t levels, std::size_t depthAbove) {
        return std::min(levels,
                        kMostHandOverDepth > depthAbove ? kMostHandOverDepth - depthAbove : 0);
    }

private:
    static constexpr std::size_t kMostHandOverDepth = 64;

    void Work();
    void RunFirst(std::unique_lock<std::mutex>& lock);
    bool Unqueue(Task& task);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Task>> queue_;
    std::atomic<int> waiting_ = 0;  // threads that would run a task now
    std::atomic<int> queued_ = 0;
    bool stopping_ = false;
    WorkerThreads threads_;
};

}  // namespace parvex
