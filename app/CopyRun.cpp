/*
 * Copies the rows in order on a worker thread, writing each outcome into its own row, so rows done
 * before a stop or an exception keep theirs.
 */
#include "app/CopyRun.h"

#include <new>

namespace parvex {

CopyRun::CopyRun(FileSystem& fileSystem, std::vector<RowCopy> rows, std::function<void()> finished)
    : rows_(std::move(rows)) {
    thread_ = std::jthread([this, &fileSystem, finished = std::move(finished)] {
        try {
            for (RowCopy& row : rows_) {
                if (progress_.Cancelled()) {
                    break;
                }
                // The row's index comes from its address within rows_. Relaxed order is enough, as
                // the number publishes no other data.
                rowAt_.store(static_cast<std::size_t>(&row - rows_.data()),
                             std::memory_order_relaxed);
                row.outcome = CopyEntry(fileSystem, row.request, &progress_);
                // Set only once CopyEntry has returned; rows after a break stay unattempted.
                row.attempted = true;
                if (row.outcome.failedRoot != CopyRoot::None) {
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            error_ = "Out of memory.";
        } catch (const std::exception& failure) {
            error_ = CString::FromUtf8(failure.what());
        }
        finished();
    });
}

CopyRun::~CopyRun() {
    progress_.Cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace parvex
