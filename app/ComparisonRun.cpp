/*
 * Runs one comparison on a worker thread and leaves either a full outcome or a reset one that says
 * how it ended. The worker alone writes outcome_ until finished() is called, while the shared
 * progress_ carries the cancel request to it. The file system is held by reference and must
 * outlive the run.
 */
#include "app/ComparisonRun.h"

#include <new>

namespace parvex {

ComparisonRun::ComparisonRun(FileSystem& fileSystem, std::string primaryRoot,
                             std::string secondaryRoot, std::vector<std::string> ignoreList,
                             CompareOptions options, std::function<void()> finished)
    : primaryRoot_(std::move(primaryRoot)), secondaryRoot_(std::move(secondaryRoot)) {
    thread_ = std::jthread([this, &fileSystem, ignoreList = std::move(ignoreList),
                            options = std::move(options), finished = std::move(finished)] {
        // The captured options are const inside this lambda, so the progress pointer goes into a
        // copy.
        CompareOptions runOptions = options;
        runOptions.progress = &progress_;
        try {
            outcome_.primaryRootId = IdentifyFolder(fileSystem, primaryRoot_);
            outcome_.secondaryRootId = IdentifyFolder(fileSystem, secondaryRoot_);
            // Each difference goes straight into the list's rows as it is found: no list
            // of differences is kept beside them, and the window takes them in one piece.
            ComparisonResult counts;
            CompareFolders(
                counts, primaryRoot_, secondaryRoot_, ignoreList,
                [this](const ListingFailure& failure) { outcome_.failures.push_back(failure); },
                [this](const Difference& difference) { outcome_.rows.Add(difference); }, fileSystem,
                runOptions);
            outcome_.primaryFileCount = counts.primaryFileCount;
            outcome_.secondaryFileCount = counts.secondaryFileCount;
            outcome_.end = Outcome::End::Compared;
        } catch (const ComparisonCancelled&) {
            // Drops the rows and failures gathered so far, so a stopped run leaves no partial
            // list.
            outcome_ = {};
            outcome_.end = Outcome::End::Stopped;
        } catch (const std::bad_alloc&) {
            // The reset also puts end back to Failed, its default.
            outcome_ = {};
            outcome_.error = "Out of memory.";
        } catch (const std::exception& failure) {
            outcome_ = {};
            outcome_.error = CString::FromUtf8(failure.what());
        }
        finished();
    });
}

ComparisonRun::~ComparisonRun() {
    // Without the cancel first, the join would wait for the whole comparison.
    progress_.Cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace parvex
