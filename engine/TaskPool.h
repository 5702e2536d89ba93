#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/WorkerThreads.h"

namespace parvex {

// A few threads for work that waits on the file system more than it computes: the contents
// of many small files compared at once where every read waits for a network. The caller hands
// over a batch and works on it too until the batch is done.
class TaskPool {
public:
    explicit TaskPool(std::size_t threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Runs every task, here and on the pool's threads, and returns once all have ended; then
    // rethrows the first exception a task threw.
    void RunAll(std::vector<std::function<void()>>& tasks);

private:
    void Work();
    bool RunOne(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::function<void()>*> queue_;
    std::size_t running_ = 0;
    std::exception_ptr error_;
    bool stopping_ = false;
    WorkerThreads threads_;
};

}  // namespace parvex
