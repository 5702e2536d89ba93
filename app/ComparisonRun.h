#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DifferenceRows.h"
#include "engine/Compare.h"
#include "engine/RunProgress.h"

namespace parvex {

// One START: the comparison on a thread of its own, so the window keeps answering. The
// window reads `Progress` while it runs and is told by `Finished`, on its own thread, when
// the outcome is ready. Destroying a run stops it and waits for its thread.
class ComparisonRun final : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        enum class End { Compared, Stopped, Failed } end = End::Failed;
        DifferenceRows rows;  // the differences, in reporting order, as the list keeps them
        FileCount primaryFileCount = 0, secondaryFileCount = 0;
        std::vector<ListingFailure> failures;  // Primary first, as the engine delivers them
        QString error;                         // Failed only
        // The roots as the run found them as it began, where they could be opened.
        std::optional<FolderId> primaryRootId = std::nullopt, secondaryRootId = std::nullopt;
    };

    // `options` as the window chose them (nesting, contents); the run sets its own progress.
    ComparisonRun(FileSystem& fileSystem, std::string primaryRoot, std::string secondaryRoot,
                  std::vector<std::string> ignoreList, CompareOptions options = {},
                  QObject* parent = nullptr);
    ~ComparisonRun() override;

    void Stop() { progress_.Cancel(); }
    const std::string& PrimaryRoot() const { return primaryRoot_; }
    const std::string& SecondaryRoot() const { return secondaryRoot_; }
    RunProgress& Progress() { return progress_; }
    // The outcome, once Finished has been signalled. The thread is joined first: its last
    // step was to signal, and the join is what orders its writes before these reads.
    Outcome TakeOutcome() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return std::move(outcome_);
    }

signals:
    void Finished();

private:
    const std::string primaryRoot_, secondaryRoot_;
    RunProgress progress_;
    Outcome outcome_;
    std::jthread thread_;  // last, so it ends before what it uses goes
};

}  // namespace parvex
