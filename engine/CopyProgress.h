#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/FileSystem.h"

namespace parvex {

// What a copy shows another thread while it runs, and how that thread stops it. A stop takes
// effect within the file at hand: its partial copy is removed, what was complete stays. A
// file already at the destination is compared with its source under the same watch.
class CopyProgress final : public CopyWatcher, public ContentWatcher {
public:
    std::uint64_t Files() const { return files_.load(std::memory_order_relaxed); }
    std::uint64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // The file being copied, below the roots.
    std::string File() const {
        std::lock_guard lock(mutex_);
        return file_;
    }

    // The copy's side of it.
    bool Written(std::uint64_t bytes) override {
        bytes_.fetch_add(bytes, std::memory_order_relaxed);
        return !Cancelled();
    }
    bool Compared(std::uint64_t /*bytes*/) override { return !Cancelled(); }
    void Started(std::string file) {
        std::lock_guard lock(mutex_);
        file_ = std::move(file);
    }
    void Finished() { files_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> files_ = 0, bytes_ = 0;
    std::atomic<bool> cancelled_ = false;
    mutable std::mutex mutex_;
    std::string file_;
};

}  // namespace parvex
