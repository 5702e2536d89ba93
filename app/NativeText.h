#pragma once

#include <string>

#include "platform/fs/DisplayName.h"
#include "platform/ui/Win.h"

namespace parvex {

// Names and paths cross between the file system (bytes) and the screen (text) only here.
inline CString ToDisplay(const std::string& native) {
    return QString::fromStdU16String(fs::NativeToDisplay(native));
}

// A path as a row shows it: every name told apart, on one line.
inline CString ToVisible(const std::string& native) {
    return QString::fromStdU16String(fs::NativeToVisible(native));
}

inline std::string ToNative(const CString& display) {
    return fs::DisplayToNative(display.toStdU16String());
}

}  // namespace parvex
