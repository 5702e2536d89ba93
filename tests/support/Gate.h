#pragma once

#include <condition_variable>
#include <mutex>

namespace parvex::test {

// Holds a file-system operation in place until the test opens the gate: a run or a copy
// stays in progress for exactly as long as the test needs, without timing.
class Gate {
public:
    int Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
        return 0;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace parvex::test
