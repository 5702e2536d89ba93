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
// When contents are compared, it counts their bytes too (see CompareContents).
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
    // When contents are compared: the bytes of the pairs to compare (one file's size a pair)
    // that the scan has announced so far, and how many of them are done.
    std::uint64_t ContentTotal() const { return contentTotal_.load(std::memory_order_relaxed); }
    std::uint64_t ContentCompared() const {
        return contentCompared_.load(std::memory_order_relaxed);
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
    void AddContentTotal(std::uint64_t bytes) {
        contentTotal_.fetch_add(bytes, std::memory_order_relaxed);
    }
    void AddContentCompared(std::uint64_t bytes) {
        contentCompared_.fetch_add(bytes, std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t> entries_[2] = {0, 0};
    std::atomic<std::uint64_t> contentTotal_ = 0, contentCompared_ = 0;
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
