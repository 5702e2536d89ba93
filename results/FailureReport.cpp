/*
 * Builds the text shown after a run from the failures it collected. DescribeFailures first sorts
 * them into a failed root for each side, other folder failures and unread files, then writes a
 * section for each group that holds something. The roots are written first because two failed
 * roots end the message early. Paths are quoted through QuotedPath in each section, so they read
 * alike throughout.
 */
#include "results/FailureReport.h"

#include <algorithm>

#include "engine/ErrorText.h"
#include "platform/fs/DisplayName.h"

namespace parvex {
namespace {

std::string Reason(int error) {
    return ErrorText(error);
}

}  // namespace

std::string QuotedPath(const std::string& path) {
    return "'" + fs::DisplayToNative(fs::NativeToVisible(path)) + "'";
}

std::string DescribeFailure(const ListingFailure& failure) {
    return FailureMessage(failure, QuotedPath(failure.folder));
}

std::string DescribeFailures(const std::vector<ListingFailure>& failures,
                             const std::string& primaryRoot, const std::string& secondaryRoot,
                             std::size_t shown) {
    // A root that fails is its side's first and only failure, and Primary failures come first.
    const ListingFailure* primaryRootFailure = nullptr;
    // Both root pointers and the two lists below point into `failures`, so nothing is copied and
    // none of them may outlive the call.
    const ListingFailure* secondaryRootFailure = nullptr;
    std::vector<const ListingFailure*> folders, unread;
    for (const ListingFailure& failure : failures) {
        // The kind is tested before the paths, so an unread file cannot be taken for a root.
        if (failure.kind == FailureKind::CannotRead) {
            unread.push_back(&failure);
        } else if (!primaryRootFailure && &failure == &failures.front() &&
                   failure.folder == primaryRoot) {
            // Only the first element can qualify here. When both sides name the same path and both
            // fail, the first failure lands here and the second falls through to the Secondary
            // branch.
            primaryRootFailure = &failure;
        } else if (!secondaryRootFailure && failure.folder == secondaryRoot) {
            secondaryRootFailure = &failure;
        } else {
            folders.push_back(&failure);
        }
    }

    std::string text;
    const auto list = [&](const std::vector<const ListingFailure*>& listed) {
        // With 7 failures and `shown` at 5, five lines are written and then "and 2 more."
        for (std::size_t i = 0; i < listed.size() && i < shown; ++i) {
            text += "    " + DescribeFailure(*listed[i]) + "\n";
        }
        if (listed.size() > shown) {
            text += "    and " + std::to_string(listed.size() - shown) + " more.\n";
        }
    };
    const auto root = [&](const char* side, const ListingFailure* failure) {
        // An empty path means that no folder was entered, so the system's reason is left out.
        if (failure && failure->folder.empty()) {
            text += std::string("No ") + side + " folder given.\n";
        } else if (failure) {
            text += std::string("The ") + side + " root " + QuotedPath(failure->folder) +
                    " could not be opened: " + Reason(failure->error) + ".\n";
        }
    };
    root("Primary", primaryRootFailure);
    root("Secondary", secondaryRootFailure);
    if (primaryRootFailure && secondaryRootFailure) {
        return text + "Nothing was compared.";
    }
    // Exactly one root failed if this holds, since two have already returned; the side that could
    // be read is the other one.
    if (primaryRootFailure || secondaryRootFailure) {
        text += std::string("Everything on the ") + (primaryRootFailure ? "Secondary" : "Primary") +
                " side is shown as missing on the " +
                (primaryRootFailure ? "Primary" : "Secondary") + " side.\n";
    }
    if (!folders.empty()) {
        if (!text.empty()) {
            text += '\n';
        }
        // The word "folders" alone is used only if each failure is a CannotList; one of another
        // kind switches to the wider heading.
        const bool onlyFolders = std::ranges::all_of(folders, [](const ListingFailure* failure) {
            return failure->kind == FailureKind::CannotList;
        });
        const std::string count = std::to_string(folders.size());
        text += onlyFolders ? (folders.size() == 1 ? std::string("1 folder could not be read:\n")
                                                   : count + " folders could not be read:\n")
                            : count + " folders or files could not be read or entered:\n";
        list(folders);
        text += "What could not be read is shown as missing on the other side.\n";
    }
    // Files whose contents could not be compared are neither shown nor taken as identical.
    if (!unread.empty()) {
        if (!text.empty()) {
            text += '\n';
        }
        text += unread.size() == 1
                    ? std::string("1 file could not be read, so its contents were not compared:\n")
                    : std::to_string(unread.size()) +
                          " files could not be read, so their contents were not compared:\n";
        list(unread);
    }
    // Each section ends in a newline, which the next one relies on for its blank line; the last is
    // trimmed here. Without failures the text is still empty.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace parvex
