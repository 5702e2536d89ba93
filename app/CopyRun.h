#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/CopyProgress.h"
#include "engine/FolderCopy.h"
#include "results/CopyReport.h"

namespace parvex {

// One Copy of one or more rows, one after the other, on a thread of its own, so the window
// keeps answering and can stop it. The window reads `Progress` while it runs and is told by
// `Finished`, on its own thread, when the outcomes are ready. A root that cannot be used ends
// the Copy: it is the same for the rows that follow. Destroying a copy stops it and waits
// for its thread.
class CopyRun final : public QObject {
    Q_OBJECT

public:
    CopyRun(FileSystem& fileSystem, std::vector<RowCopy> rows, QObject* parent = nullptr);
    ~CopyRun() override;

    void Stop() { progress_.Cancel(); }
    // The index of the row being copied.
    std::size_t RowAt() const { return rowAt_.load(std::memory_order_relaxed); }
    const CopyProgress& Progress() const { return progress_; }
    // Once Finished has been signalled. The thread is joined first: its last step was to
    // signal, and the join is what orders its writes before these reads.
    const std::vector<RowCopy>& Rows() {
        Join();
        return rows_;
    }
    QString Error() {  // what ended the copy before it could report
        Join();
        return error_;
    }

signals:
    void Finished();

private:
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::vector<RowCopy> rows_;
    CopyProgress progress_;
    std::atomic<std::size_t> rowAt_ = 0;
    QString error_;
    std::jthread thread_;  // last, so it ends before what it uses goes
};

}  // namespace parvex
