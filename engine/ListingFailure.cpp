/*
 * Turns a failure's kind, error code and already quoted path into one line of text, with the
 * system's reason where the code carries one.
 */
#include "engine/ListingFailure.h"

#include <cstring>

#include "engine/ContentCheck.h"
#include "engine/ErrorText.h"

namespace parvex {

std::string FailureMessage(const ListingFailure& failure, std::string_view quotedPath) {
    const std::string path(quotedPath);
    switch (failure.kind) {
        case FailureKind::CannotList:
            // Leaves for the return after the switch, which also gives every path out of the
            // function a value.
            break;
        case FailureKind::CannotExamine:
            return "cannot examine " + path + ": " + ErrorText(failure.error);
        case FailureKind::FolderCycle:
            // The two refusals to enter have fixed wording, so failure.error is not used.
            return "not entering " + path + ": it contains itself (folder cycle)";
        case FailureKind::AlreadyEntered:
            return "not entering " + path +
                   ": a link inside a linked folder leads to a folder already entered that way";
        case FailureKind::CannotRead:
            return "cannot read " + path + ": " + ReadFailureReason(failure.error);
    }
    return "cannot list " + path + ": " + ErrorText(failure.error);
}

}  // namespace parvex
