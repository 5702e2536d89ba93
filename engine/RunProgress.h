#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

namespace parvex {

// What a comparison run shows another thread while it runs, and how that thread stops it.
// The scan counts entries per side as each folder is listed and checks `Cancel` between
// folders; it copies the folder at hand only when asked, so watching costs next to nothing.
class RunProgress {
public:
    enum SideIndex { kPrimary = 0, kSecondary = 1 };

    std::uint64_t Entries(SideIndex side) const {
        return entries_[side].load(std::memory_order_relaxed);
    }
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // Asks the scan for the folder it reads now; it answers with its next folder.
    void RequestFolder() { folderRequested_.store(true, std::memory_order_relaxed); }
    std::string Folder() const {
        std::lock_guard lock(mutex_);
        return folder_;
    }

    // The scan's side of it.
    void Listed(SideIndex side, std::uint64_t entries) {
        entries_[side].fetch_add(entries, std::memory_order_relaxed);
    }
    bool FolderRequested() {
        return folderRequested_.load(std::memory_order_relaxed) &&
               folderRequested_.exchange(false, std::memory_order_relaxed);
    }
    void SetFolder(std::string folder) {
        std::lock_guard lock(mutex_);
        folder_ = std::move(folder);
    }

private:
    std::atomic<std::uint64_t> entries_[2] = {0, 0};
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> folderRequested_ = true;  // the first folder is always worth showing
    mutable std::mutex mutex_;
    std::string folder_;
};

// Thrown out of a run whose progress was cancelled; nothing of the run is kept.
struct ComparisonCancelled : std::exception {
    const char* what() const noexcept override { return "the comparison was stopped"; }
};

}  // namespace parvex
