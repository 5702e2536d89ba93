#include "app/CopyRun.h"

#include <new>

namespace parvex {

CopyRun::CopyRun(FileSystem& fileSystem, std::vector<RowCopy> rows, QObject* parent)
    : QObject(parent), rows_(std::move(rows)) {
    thread_ = std::jthread([this, &fileSystem] {
        try {
            for (RowCopy& row : rows_) {
                if (progress_.Cancelled()) {
                    break;
                }
                rowAt_.store(static_cast<std::size_t>(&row - rows_.data()),
                             std::memory_order_relaxed);
                row.outcome = CopyEntry(fileSystem, row.request, &progress_);
                row.attempted = true;
                if (row.outcome.failedRoot != CopyRoot::None) {
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            error_ = tr("Out of memory.");
        } catch (const std::exception& failure) {
            error_ = QString::fromLocal8Bit(failure.what());
        }
        // Queued to the window's thread; dropped if the copy is gone by then.
        QMetaObject::invokeMethod(this, &CopyRun::Finished, Qt::QueuedConnection);
    });
}

CopyRun::~CopyRun() {
    progress_.Cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace parvex
