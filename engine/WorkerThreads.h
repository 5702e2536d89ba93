#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace parvex {

// The threads of a pool: as many as the system gives of those asked, each running the pool's
// work loop until the pool tells it to stop. A pool with fewer threads, or none, still works:
// its caller runs what no thread takes. The threads may start more of their own while Join
// waits for them: those started once Join has begun are not started at all.
class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { Join(); }

    // Starts `count` more threads; returns how many started.
    template <class Work>
    std::size_t Start(std::size_t count, Work work) {
        std::lock_guard lock(mutex_);
        if (joining_) {
            return 0;
        }
        const std::size_t before = threads_.size();
        try {
            threads_.reserve(threads_.size() + count);
            for (std::size_t i = 0; i < count; ++i) {
                threads_.emplace_back(work);
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return threads_.size() - before;
    }
    // Waits for every thread to return from its work loop.
    void Join() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            joining_ = true;
            threads.swap(threads_);
        }
        for (std::thread& thread : threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    bool joining_ = false;
};

}  // namespace parvex
