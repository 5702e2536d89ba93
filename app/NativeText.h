#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/DisplayName.h"
#include "platform/ui/Win.h"

#ifdef _WIN32
#include "platform/fs/Wtf8.h"
#endif

namespace parvex {

// Names and paths cross between the file system (bytes on Linux, WTF-8 on Windows) and the
// screen (UTF-16 text) only here.

#ifdef _WIN32

inline CString ToDisplay(std::string_view native) {
    std::wstring units;
    fs::FromWtf8(native, units);
    return CString(std::u16string(units.begin(), units.end()));
}

inline std::string ToNative(const CString& display) {
    const std::u16string& units = display.Units();
    return fs::ToWtf8(std::wstring(units.begin(), units.end()));
}

// A path as a row shows it: every name told apart, on one line. An unpaired surrogate, which
// no font can draw, is written as its escape (\uDC80); the separator stays as it is.
inline CString ToVisible(std::string_view native) {
    std::u16string visible;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::u16string piece = fs::NativeToVisible(native.substr(start, end - start));
        // On Windows a backslash is always the separator, never part of a name.
        for (std::size_t i = 0; i < piece.size(); ++i) {
            visible += piece[i];
            if (piece[i] == u'\\' && i + 1 < piece.size() && piece[i + 1] == u'\\') {
                ++i;
            }
        }
    };
    for (std::size_t i = 0; i < native.size(); ++i) {
        if (const char32_t unit = fs::LeadingSurrogate(native.substr(i)); unit != 0) {
            flush(i);
            visible += CString::Format("\\u%04X", static_cast<unsigned>(unit)).Units();
            i += 2;
            start = i + 1;
        }
    }
    flush(native.size());
    return CString(std::move(visible));
}

inline std::filesystem::path ToPath(const std::string& native) {
    std::wstring units;
    fs::FromWtf8(native, units);
    return std::filesystem::path(units);
}

inline std::string FromPath(const std::filesystem::path& path) {
    return fs::ToWtf8(path.native());
}

#else

inline std::filesystem::path ToPath(const std::string& native) {
    return std::filesystem::path(native);
}

inline std::string FromPath(const std::filesystem::path& path) {
    return path.native();
}

inline CString ToDisplay(std::string_view native) {
    return CString(fs::NativeToDisplay(native));
}

// A path as a row shows it: every name told apart, on one line.
inline CString ToVisible(std::string_view native) {
    return CString(fs::NativeToVisible(native));
}

inline std::string ToNative(const CString& display) {
    return fs::DisplayToNative(display.Units());
}

#endif

}  // namespace parvex
