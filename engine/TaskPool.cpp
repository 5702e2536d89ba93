/*
 * Runs a batch of tasks on worker threads and on the calling thread together. RunAll queues
 * pointers to the caller's tasks, and both it and Work take them through RunOne. One mutex guards
 * the queue, the running count and the first error.
 */
#include "engine/TaskPool.h"

#include <utility>

namespace parvex {

TaskPool::TaskPool(std::size_t threads) {
    threads_.Start(threads, [this] { Work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that no worker can find it false, miss the notification and then
        // sleep forever.
        stopping_ = true;
    }
    work_.notify_all();
    threads_.Join();
}

// Runs the oldest queued task with the lock released; false when none is queued.
bool TaskPool::RunOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) {
        return false;
    }
    std::function<void()>* task = queue_.front();
    queue_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr error;
    try {
        (*task)();
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !error_) {
        error_ = error;
    }
    if (--running_ == 0 && queue_.empty()) {
        done_.notify_all();
    }
    return true;
}

void TaskPool::RunAll(std::vector<std::function<void()>>& tasks) {
    std::unique_lock lock(mutex_);
    for (std::function<void()>& task : tasks) {
        queue_.push_back(&task);
    }
    work_.notify_all();
    while (RunOne(lock)) {
    }
    // An empty queue is not enough: a worker may still be running a task that lives in the
    // caller's vector.
    done_.wait(lock, [this] { return running_ == 0 && queue_.empty(); });
    if (std::exception_ptr error = std::exchange(error_, nullptr)) {
        std::rethrow_exception(error);
    }
}

void TaskPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        RunOne(lock);
    }
}

}  // namespace parvex
