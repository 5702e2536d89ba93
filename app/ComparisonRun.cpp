#include "app/ComparisonRun.h"

#include <new>

namespace parvex {

ComparisonRun::ComparisonRun(FileSystem& fileSystem, std::string primaryRoot,
                             std::string secondaryRoot, std::vector<std::string> ignoreList,
                             CompareOptions options, QObject* parent)
    : QObject(parent),
      primaryRoot_(std::move(primaryRoot)),
      secondaryRoot_(std::move(secondaryRoot)) {
    thread_ = std::jthread(
        [this, &fileSystem, ignoreList = std::move(ignoreList), options = std::move(options)] {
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
                    [this](const Difference& difference) { outcome_.rows.Add(difference); },
                    fileSystem, runOptions);
                outcome_.primaryFileCount = counts.primaryFileCount;
                outcome_.secondaryFileCount = counts.secondaryFileCount;
                outcome_.end = Outcome::End::Compared;
            } catch (const ComparisonCancelled&) {
                outcome_ = {};
                outcome_.end = Outcome::End::Stopped;
            } catch (const std::bad_alloc&) {
                outcome_ = {};
                outcome_.error = tr("Out of memory.");
            } catch (const std::exception& failure) {
                outcome_ = {};
                outcome_.error = QString::fromLocal8Bit(failure.what());
            }
            // Queued to the window's thread; dropped if the run is gone by then.
            QMetaObject::invokeMethod(this, &ComparisonRun::Finished, Qt::QueuedConnection);
        });
}

ComparisonRun::~ComparisonRun() {
    progress_.Cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace parvex
