/*
 * Turns the results of copying rows into the text of a message; it neither copies nor shows
 * anything. RefuseCopy judges a difference by its kind and roots alone, without an outcome, while
 * DescribeCopy and DescribeCopies explain the outcomes of one row or of several. They share the
 * wording of CopyFailureReason, and in the functions that judge or describe whole copies an empty
 * string means there is nothing to report.
 */
#include "results/CopyReport.h"

#include <algorithm>
#include <cerrno>

#include "engine/ErrorText.h"
#include "results/FailureReport.h"

namespace parvex {
namespace {

// Counts agree with their number: "1 file", "2 files".
std::string Count(std::size_t count, const char* one, const char* many) {
    // Zero takes the plural, "0 files". The words may be a whole phrase, such as "row stays" and
    // "rows stay", so that the verb agrees too.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Files(FileCount count) {
    return Count(static_cast<std::size_t>(count), "file", "files");
}

// Failures that lose data come first; refusals the copy makes on purpose (never replace,
// never read a pipe, never follow a cycle) last.
int Rank(int error) {
    switch (error) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:  // no quotas on Windows
#endif
        case EFBIG:
            return 0;
        case EACCES:
        case EPERM:
        case EROFS:
            return 1;
        case kDifferentFileThere:
        case kNotRegularFile:
        case kNotRegularFileThere:
        case kLinkInTheWay:
        case kChangedSinceComparison:
        case kFolderCycle:
        case kAlreadyEntered:
            return 3;
        // Errors without a rank of their own, kChangedWhileRead among them, come after the access
        // errors and before the refusals made on purpose.
        default:
            return 2;
    }
}

const char* SideName(Side side) {
    return side == Side::Primary ? "Primary" : "Secondary";
}

// "Folder copy failed" or "File copy failed", as the row's kind says.
std::string Headline(const CopyRequest& request, const char* ending) {
    return std::string(request.folder ? "Folder copy " : "File copy ") + ending;
}

// A root the copy could not use, named as the root.
std::string DescribeRoot(const RowCopy& row) {
    // Anything but Source is taken for the destination, so callers rule out CopyRoot::None first.
    const bool source = row.outcome.failedRoot == CopyRoot::Source;
    // The source lies on row.from's side and the destination on the other, so the root is
    // Primary's exactly when both tests agree. Copying from Secondary with a failed destination
    // compares false with false and gives Primary.
    const Side side = source == (row.from == Side::Primary) ? Side::Primary : Side::Secondary;
    const std::string& root = source ? row.request.sourceRoot : row.request.destinationRoot;
    if (row.outcome.error == kRootReplaced) {
        return std::string("The ") + SideName(side) +
               " root is no longer the folder that was compared. Press START again.";
    }
    return std::string("The ") + SideName(side) + " root " + QuotedPath(root) +
           " cannot be opened: " + CopyFailureReason(row.outcome.error) + ".";
}

// What a folder copy left out, one reason to a few lines, worst first; each line indented.
std::string DescribeInside(const CopyOutcome& outcome, const std::string& indent) {
    // Sorted as a copy, since the outcome is const; the stable sort keeps reasons of equal rank in
    // the order they were recorded.
    std::vector<CopyFailures> reasons = outcome.failures;
    std::stable_sort(
        reasons.begin(), reasons.end(),
        [](const CopyFailures& a, const CopyFailures& b) { return Rank(a.error) < Rank(b.error); });
    std::string text = Files(outcome.filesCopied) + " copied";
    if (outcome.filesAlreadyThere > 0) {
        text += ", " + std::to_string(outcome.filesAlreadyThere) + " already there";
    }
    text += "; not copied:";
    for (const CopyFailures& reason : reasons) {
        const std::string why = CopyFailureReason(reason.error);
        // With a path held for every failure, each gets its own line. Otherwise the reason is
        // given once with the total and the held paths as examples: a count of 40 with two paths
        // reads "40 entries, such as" and those two.
        if (reason.count <= reason.paths.size()) {
            for (const std::string& path : reason.paths) {
                text += "\n" + indent + QuotedPath(path) + ": " + why;
            }
            continue;
        }
        text += "\n" + indent + why + ": " + Count(reason.count, "entry", "entries") + ", such as ";
        for (std::size_t i = 0; i < reason.paths.size(); ++i) {
            text += (i > 0 ? ", " : "") + QuotedPath(reason.paths[i]);
        }
    }
    return text;
}

// A failed row in a message about several: its path and what became of it.
std::string DescribeRow(const RowCopy& row) {
    const std::string path = QuotedPath(row.request.path) + ": ";
    if (!row.attempted) {
        return path + "not copied";
    }
    if (row.outcome.error != 0) {
        return path + CopyFailureReason(row.outcome.error);
    }
    // Eight spaces, because DescribeCopies already indents the row itself by four.
    return path + DescribeInside(row.outcome, "        ");
}

}  // namespace

// Each reason is a clause without a capital or full stop, as callers put it after a path and a
// colon and add their own punctuation. System error numbers and the copy's own codes share this
// one switch, so a new code must not equal any errno value that can reach it; numbers not listed
// get ErrorText's wording.
std::string CopyFailureReason(int error) {
    switch (error) {
        case kNotRegularFile:
            return "not a regular file (a pipe, socket or device), so it is not copied";
        case kNotRegularFileThere:
            return "not a regular file at the destination (a pipe, socket or device), so it is "
                   "not replaced";
        case kChangedSinceComparison:
            return "the destination changed since the comparison, so it is not replaced";
        case kChangedWhileRead:
            return "changed while it was copied";
        case kLinkInTheWay:
            return "a symbolic link stands in its place at the destination";
        case kDifferentFileThere:
            return "a different file with this name is already there";
        case kFolderCycle:
            return "it contains itself (folder cycle)";
        case kAlreadyEntered:
            return "a link inside a linked folder leads to a folder already entered that way";
        case kRootReplaced:
            return "the root is no longer the folder that was compared";
        case EEXIST:
            return "something with this name already exists at the destination";
        case EISDIR:
            return "a folder stands where a file is needed";
        case ENOTDIR:
            return "a file stands where a folder is needed";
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

// Returns the refusal to show, or an empty string when neither the kind nor the roots forbid the
// copy. The kind is tested first, so a file facing a folder is reported as such even when a root
// is empty too.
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

// The order of the tests decides the message: arrival, then an unusable root, then a stop, then
// the row's own error, and last the failures inside a folder.
std::string DescribeCopy(const RowCopy& row) {
    const CopyRequest& request = row.request;
    const CopyOutcome& outcome = row.outcome;
    if (row.Arrived()) {
        return {};
    }
    // Must come before the tests of outcome.error: here that field holds the root's error, which
    // would otherwise be blamed on the row's path.
    if (outcome.failedRoot != CopyRoot::None) {
        return Headline(request, "failed") + "\n" + DescribeRoot(row);
    }
    // A row never attempted also reads as stopped, but with the headline alone; only a folder that
    // was begun tells how many files stay.
    if (outcome.error == ECANCELED || !row.attempted) {
        std::string text = Headline(request, "stopped");
        if (request.folder && row.attempted) {
            text += "\n" + Files(outcome.filesCopied) + " copied before the stop " +
                    (outcome.filesCopied == 1 ? "stays" : "stay") +
                    ". The file being copied was removed.";
        }
        return text;
    }
    std::string text = Headline(request, "failed") + "\n";
    if (outcome.error != 0) {
        return text + QuotedPath(request.path) + ": " + CopyFailureReason(outcome.error);
    }
    // A row that did not arrive yet has no error of its own is explained by the failures listed
    // inside it.
    return text + DescribeInside(outcome, "    ");
}

// A single row gets the full message of DescribeCopy; several get a summary with an entry for each
// failed row. No rows, or none failed, gives an empty string.
std::string DescribeCopies(const std::vector<RowCopy>& rows) {
    if (rows.size() == 1) {
        return DescribeCopy(rows.front());
    }
    std::vector<const RowCopy*> failed;
    for (const RowCopy& row : rows) {
        // The first such row ends the loop and its message replaces the whole summary, whatever
        // rows were gathered before it.
        if (row.attempted && row.outcome.failedRoot != CopyRoot::None) {
            return DescribeCopy(row);  // the same for every row: said once
        }
        if (!row.Arrived()) {
            failed.push_back(&row);
        }
    }
    if (failed.empty()) {
        return {};
    }
    // A stop in any row takes the headline over a failure. Without one, a single failed folder is
    // enough for "Folder copy failed", even if files failed as well.
    const bool stopped = std::any_of(rows.begin(), rows.end(), [](const RowCopy& row) {
        return row.outcome.error == ECANCELED;
    });
    const bool folder = std::any_of(failed.begin(), failed.end(),
                                    [](const RowCopy* row) { return row->request.folder; });
    // With five rows of which two failed this reads "3 of 5 rows copied; 2 rows stay selected:".
    std::string text = std::string(stopped  ? "Copy stopped"
                                   : folder ? "Folder copy failed"
                                            : "File copy failed") +
                       "\n" + std::to_string(rows.size() - failed.size()) + " of " +
                       Count(rows.size(), "row", "rows") + " copied; " +
                       Count(failed.size(), "row stays", "rows stay") + " selected:";
    // Limits rows, not lines, since a folder's entry may span several. Thirteen failures show ten
    // entries and then "and 3 more rows."
    constexpr std::size_t kShownRows = 10;
    for (std::size_t i = 0; i < failed.size() && i < kShownRows; ++i) {
        text += "\n    " + DescribeRow(*failed[i]);
    }
    if (failed.size() > kShownRows) {
        text += "\n    and " + Count(failed.size() - kShownRows, "more row", "more rows") + ".";
    }
    return text;
}

}  // namespace parvex
