#pragma once

#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace parvex {

// The threads of a pool: as many as the system gives of those asked, each running the pool's
// work loop until the pool tells it to stop. A pool with fewer threads, or none, still works:
// its caller runs what no thread takes.
class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { Join(); }

    // Starts `count` more threads.
    template <class Work>
    void Start(std::size_t count, Work work) {
        try {
            threads_.reserve(threads_.size() + count);
            for (std::size_t i = 0; i < count; ++i) {
                threads_.emplace_back(work);
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // Waits for every thread to return from its work loop.
    void Join() {
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        threads_.clear();
    }

private:
    std::vector<std::thread> threads_;
};

}  // namespace parvex
