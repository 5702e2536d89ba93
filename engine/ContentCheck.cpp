/*
 * Runs one content comparison under a run's progress and puts its failures into words. PairWatcher
 * passes compared bytes on to the progress and answers whether to go on; afterwards
 * CompareContents turns a cancelled comparison into an exception and tops up the count. Other
 * failures are returned, not thrown, for ReadFailure and ReadFailureReason to describe.
 */
#include "engine/ContentCheck.h"

#include <cerrno>
#include <cstring>

#include "engine/ErrorText.h"

namespace parvex {
namespace {

// Counts a pair's bytes into the run's progress and asks it whether to go on.
class PairWatcher final : public ContentWatcher {
public:
    explicit PairWatcher(RunProgress& progress) : progress_(progress) {}
    bool Compared(std::uint64_t bytes) override {
        counted += bytes;
        progress_.AddContentCompared(bytes);
        return !progress_.Cancelled();
    }
    std::uint64_t counted = 0;

private:
    RunProgress& progress_;
};

}  // namespace

ContentComparison CompareContents(FileSystem& fileSystem, const OpenFolder& primaryFolder,
                                  const OpenFolder& secondaryFolder, std::string_view name,
                                  std::uint64_t size, RunProgress* progress) {
    if (!progress) {
        return fileSystem.CompareFiles(primaryFolder, name, secondaryFolder, name, size, nullptr);
    }
    if (progress->Cancelled()) {
        throw ComparisonCancelled();
    }
    PairWatcher watcher(*progress);
    const ContentComparison comparison =
        fileSystem.CompareFiles(primaryFolder, name, secondaryFolder, name, size, &watcher);
    // ECANCELED alone is not enough: unless the run was cancelled, it stays an ordinary failed
    // verdict.
    if (comparison.verdict == ContentVerdict::Failed && comparison.error == ECANCELED &&
        progress->Cancelled()) {
        throw ComparisonCancelled();
    }
    // A 100-byte pair that differs after 30 counted bytes adds the other 70 here; the test keeps
    // the unsigned subtraction from wrapping.
    if (watcher.counted < size) {
        progress->AddContentCompared(size - watcher.counted);
    }
    return comparison;
}

ListingFailure ReadFailure(const ContentComparison& comparison, std::string primaryPath,
                           std::string secondaryPath) {
    return {comparison.inSecond ? std::move(secondaryPath) : std::move(primaryPath),
            comparison.error, FailureKind::CannotRead};
}

std::string ReadFailureReason(int error) {
    // The engine's own codes lie above every errno value, so strerror has no words for them.
    switch (error) {
        case kNotRegularFile:
            return "not a regular file (a pipe, socket or device), so it is not read";
        case kChangedWhileRead:
            return "it changed while it was compared";
        default:
            return ErrorText(error);
    }
}

}  // namespace parvex
