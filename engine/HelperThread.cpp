/*
 * Runs published tasks on one extra thread and on threads that wait in Collect. One mutex guards
 * the queue and the task states, and one condition variable announces new work, finished tasks and
 * shutdown. A task goes from Queued to Running to Done, or straight to Done when its owner takes
 * it back.
 */
#include "engine/HelperThread.h"

#include <algorithm>

namespace parvex {
namespace {

// Tasks a thread runs inside one another while it waits for the ones it published: each holds
// folders open, so their number is bounded (see SideWalk::FolderCount).
constexpr int kMostNested = 2;
thread_local int nested = 0;

}  // namespace

HelperThread::HelperThread() {
    threads_.Start(1, [this] { Work(); });
}

HelperThread::~HelperThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    threads_.Join();
}

void HelperThread::Publish(std::shared_ptr<Task> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        queued_.fetch_add(1, std::memory_order_relaxed);
    }
    changed_.notify_all();
}

// Runs the oldest queued task with the lock released.
void HelperThread::RunFirst(std::unique_lock<std::mutex>& lock) {
    // This reference keeps the task alive while it runs with the lock released.
    const std::shared_ptr<Task> task = std::move(queue_.front());
    queue_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    task->state_ = Task::State::Running;
    lock.unlock();
    ++nested;
    try {
        task->Run();
    } catch (...) {
        // Kept for Collect to rethrow; if it escaped here, the task would not reach Done and its
        // owner would wait on.
        task->error_ = std::current_exception();
    }
    --nested;
    lock.lock();
    task->state_ = Task::State::Done;
    changed_.notify_all();
}

bool HelperThread::Unqueue(Task& task) {
    if (task.state_ != Task::State::Queued) {
        return false;
    }
    const auto it =
        std::ranges::find_if(queue_, [&](const auto& queued) { return queued.get() == &task; });
    // A Queued task must have been published: erase needs an iterator to an element.
    queue_.erase(it);
    queued_.fetch_sub(1, std::memory_order_relaxed);
    task.state_ = Task::State::Done;
    return true;
}

bool HelperThread::Collect(Task& task) {
    std::unique_lock lock(mutex_);
    if (Unqueue(task)) {
        return false;
    }
    // A task started by Work runs at nested 1, so a Collect inside it may run one more; at 2 it
    // only waits.
    const bool mayRun = nested < kMostNested;
    while (task.state_ != Task::State::Done) {
        if (mayRun && !queue_.empty()) {
            RunFirst(lock);
            continue;
        }
        // A thread at the limit is not counted, or Wanted would ask for tasks it will not take.
        waiting_.fetch_add(mayRun ? 1 : 0, std::memory_order_relaxed);
        changed_.wait(
            lock, [&] { return task.state_ == Task::State::Done || (mayRun && !queue_.empty()); });
        waiting_.fetch_sub(mayRun ? 1 : 0, std::memory_order_relaxed);
    }
    if (task.error_) {
        std::rethrow_exception(task.error_);
    }
    return true;
}

void HelperThread::Withdraw(Task& task) noexcept {
    std::unique_lock lock(mutex_);
    if (!Unqueue(task)) {
        changed_.wait(lock, [&] { return task.state_ == Task::State::Done; });
    }
}

void HelperThread::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        waiting_.fetch_add(1, std::memory_order_relaxed);
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        waiting_.fetch_sub(1, std::memory_order_relaxed);
        // Tested before the queue, so tasks still queued at shutdown are not run.
        if (stopping_) {
            return;
        }
        RunFirst(lock);
    }
}

}  // namespace parvex
