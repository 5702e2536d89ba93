#include "app/CopyRun.h"

#include <new>

namespace parvex {

CopyRun::CopyRun(FileSystem& fileSystem, CopyRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {
    thread_ = std::jthread([this, &fileSystem] {
        try {
            outcome_ = CopyEntry(fileSystem, request_, &progress_);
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
