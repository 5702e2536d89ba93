#include "results/CopyReport.h"

#include <cerrno>

#include "engine/ErrorText.h"
#include "results/FailureReport.h"

namespace parvex {
namespace {

std::string Files(FileCount count) {
    return count == 1 ? std::string("1 file") : std::to_string(count) + " files";
}

}  // namespace

std::string CopyFailureReason(int error) {
    switch (error) {
        case kNotRegularFile:
            return "not a regular file (a pipe, socket or device), so it is not copied";
        case kChangedSinceComparison:
            return "the destination changed since the comparison, so it is not replaced";
        case kLinkInTheWay:
            return "a symbolic link stands in its place at the destination";
        case EEXIST:
            return "something with this name already exists at the destination";
        case EFBIG:
            return "too large for the destination's file system";
        case EINVAL:
            return "the destination's file system does not allow this name";
        case ENOSPC:
            return "no space left on the destination";
        case ECANCELED:
            return "stopped";
        default:
            return ErrorText(error);
    }
}

std::string RefuseCopy(const Difference& difference, const std::string& primaryRoot,
                       const std::string& secondaryRoot) {
    const bool folder = difference.kind == DifferenceKind::MissingFolder ||
                        difference.kind == DifferenceKind::FolderFacingFile;
    const std::string failed = folder ? "Folder copy failed\n" : "File copy failed\n";
    switch (difference.kind) {
        case DifferenceKind::FileFacingFolder:
            return failed + QuotedPath(difference.path) +
                   ": a folder has this name on the other side, and a file never replaces a "
                   "folder";
        case DifferenceKind::FolderFacingFile:
            return failed + QuotedPath(difference.path) +
                   ": a file has this name on the other side, and a folder never replaces a "
                   "file";
        default:
            break;
    }
    if (primaryRoot.empty() || secondaryRoot.empty()) {
        return failed + "One of the compared roots is empty.";
    }
    return {};
}

std::string DescribeCopy(const CopyRequest& request, const CopyOutcome& outcome) {
    if (outcome.Complete()) {
        return {};
    }
    const std::string what = request.folder ? "Folder copy" : "File copy";
    if (outcome.error == ECANCELED) {
        std::string text = what + " stopped";
        if (request.folder) {
            text += "\n" + Files(outcome.filesCopied) +
                    " copied; they stay. The file being copied was removed.";
        }
        return text;
    }
    std::string text = what + " failed\n";
    if (outcome.error != 0) {
        return text + QuotedPath(request.path) + ": " + CopyFailureReason(outcome.error);
    }
    text += Files(outcome.filesCopied) + " copied; not copied:\n";
    for (const CopyFailure& failure : outcome.failures) {
        text += "    " + QuotedPath(failure.path) + ": " + CopyFailureReason(failure.error) + "\n";
    }
    if (outcome.failureCount > outcome.failures.size()) {
        text += "    and " + std::to_string(outcome.failureCount - outcome.failures.size()) +
                " more.\n";
    }
    text.pop_back();
    return text;
}

}  // namespace parvex
