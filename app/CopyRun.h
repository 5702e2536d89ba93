#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/CopyProgress.h"
#include "engine/FolderCopy.h"
#include "platform/ui/CString.h"
#include "results/CopyReport.h"

namespace parvex {

// One Copy of one or more rows, one after the other, on a thread of its own, so the window
// keeps answering and can stop it. The window reads `Progress` while it runs; `finished` is
// called on the copy's thread as its last step, when the outcomes are ready. A root that cannot be
// used ends the Copy: it is the same for the rows that follow. Destroying a copy stops it and waits
// for its thread.
class CopyRun final {
public:
    CopyRun(FileSystem& fileSystem, std::vector<RowCopy> rows, std::function<void()> finished);
    ~CopyRun();
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;

    void Stop() { progress_.Cancel(); }
    // The index of the row being copied.
    std::size_t RowAt() const { return rowAt_.load(std::memory_order_relaxed); }
    const CopyProgress& Progress() const { return progress_; }
    // Once `finished` has been called. The thread is joined first: its last step was that
    // call, and the join is what orders its writes before these reads.
    const std::vector<RowCopy>& Rows() {
        Join();
        return rows_;
    }
    CString Error() {  // what ended the copy before it could report
        Join();
        return error_;
    }

private:
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::vector<RowCopy> rows_;
    CopyProgress progress_;
    std::atomic<std::size_t> rowAt_ = 0;
    CString error_;
    std::jthread thread_;  // last, so it ends before what it uses goes
};

}  // namespace parvex
