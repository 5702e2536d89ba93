#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DifferenceRows.h"
#include "engine/Compare.h"
#include "engine/RunProgress.h"

namespace parvex {

// One START: the comparison on a thread of its own, so the window keeps answering. The
// window reads `Progress` while it runs; `finished` is called on the run's thread as its last
// step, when the outcome is ready. Destroying a run stops it and waits for its thread.
class ComparisonRun final {
public:
    struct Outcome {
        enum class End { Compared, Stopped, Failed } end = End::Failed;
        DifferenceRows rows;  // the differences, in reporting order, as the list keeps them
        FileCount primaryFileCount = 0, secondaryFileCount = 0;
        std::vector<ListingFailure> failures;  // Primary first, as the engine delivers them
        CString error;                         // Failed only
        // The roots as the run found them as it began, where they could be opened.
        std::optional<FolderId> primaryRootId = std::nullopt, secondaryRootId = std::nullopt;
    };

    // `options` as the window chose them (nesting, contents); the run sets its own progress.
    ComparisonRun(FileSystem& fileSystem, std::string primaryRoot, std::string secondaryRoot,
                  std::vector<std::string> ignoreList, CompareOptions options,
                  std::function<void()> finished);
    ~ComparisonRun();
    ComparisonRun(const ComparisonRun&) = delete;
    ComparisonRun& operator=(const ComparisonRun&) = delete;

    void Stop() { progress_.Cancel(); }
    const std::string& PrimaryRoot() const { return primaryRoot_; }
    const std::string& SecondaryRoot() const { return secondaryRoot_; }
    RunProgress& Progress() { return progress_; }
    // The outcome, once `finished` has been called. The thread is joined first: its last
    // step was that call, and the join is what orders its writes before these reads.
    Outcome TakeOutcome() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return std::move(outcome_);
    }

private:
    const std::string primaryRoot_, secondaryRoot_;
    RunProgress progress_;
    Outcome outcome_;
    std::jthread thread_;  // last, so it ends before what it uses goes
};

}  // namespace parvex
