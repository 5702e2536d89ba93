/*
 * Turns an error code into text, the marker bit deciding between the Windows message table and
 * strerror.
 */
#include "engine/ErrorText.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace parvex {

#ifdef _WIN32
// The system's text in its own language, as UTF-8, without the line break it ends with.
static std::string WindowsErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast; LocalFree
    // releases it below and accepts the null left by a failure.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (length > 0) {
        // This first call only measures; the explicit length leaves out the terminating null.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr,
                                              0, nullptr, nullptr);
        result.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), bytes,
                            nullptr, nullptr);
    }
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result.empty() ? "Windows error " + std::to_string(code) : result;
}
#endif

std::string ErrorText(int error) {
#ifdef _WIN32
    if (error & kWindowsErrorBit) {
        // WindowsError(1006) is 0x200003EE; clearing the bit gives 1006 back.
        return WindowsErrorText(static_cast<DWORD>(error & ~kWindowsErrorBit));
    }
#endif
    return std::strerror(error);
}

}  // namespace parvex
