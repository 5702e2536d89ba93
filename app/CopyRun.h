#pragma once

#include <QObject>
#include <QString>
#include <thread>

#include "engine/CopyProgress.h"
#include "engine/FolderCopy.h"

namespace parvex {

// One Copy on a thread of its own, so the window keeps answering and can stop it. The window
// reads `Progress` while it runs and is told by `Finished`, on its own thread, when the
// outcome is ready. Destroying a copy stops it and waits for its thread.
class CopyRun final : public QObject {
    Q_OBJECT

public:
    CopyRun(FileSystem& fileSystem, CopyRequest request, QObject* parent = nullptr);
    ~CopyRun() override;

    void Stop() { progress_.Cancel(); }
    const CopyProgress& Progress() const { return progress_; }
    const CopyRequest& Request() const { return request_; }
    // Once Finished has been signalled. The thread is joined first: its last step was to
    // signal, and the join is what orders its writes before these reads.
    const CopyOutcome& Outcome() {
        Join();
        return outcome_;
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

    const CopyRequest request_;
    CopyProgress progress_;
    CopyOutcome outcome_;
    QString error_;
    std::jthread thread_;  // last, so it ends before what it uses goes
};

}  // namespace parvex
