// Explorer, asked through the shell: the folder is handed over as a path of its own, never as
// part of a command line.

#include "platform/shell/Shell.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h must come first.
#include <objbase.h>
#include <shellapi.h>

#include <string_view>

#include "platform/fs/WindowsPaths.h"
#include "platform/fs/Wtf8.h"

namespace parvex {
namespace {

// The path Explorer understands: without the \\?\ prefix that lets our own calls pass the
// length limit.
std::wstring ForExplorer(const std::wstring& longPath) {
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    if (longPath.starts_with(kUnc)) {
        return L"\\\\" + longPath.substr(kUnc.size());
    }
    if (longPath.starts_with(kLong)) {
        return longPath.substr(kLong.size());
    }
    return longPath;
}

// Shell extensions may take the request: COM on this thread, for the length of it.
class ComScope {
public:
    ComScope()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (initialized_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialized_;
};

bool Executed(HINSTANCE result) {
    return reinterpret_cast<INT_PTR>(result) > 32;
}

class WindowsDesktopShell final : public Shell {
public:
    bool Explore(const std::string& folder) override {
        std::wstring path;
        if (folder.empty() || !fs::FromWtf8(folder, path) ||
            path.find(L'\0') != std::wstring::npos) {
            return false;
        }
        // A folder gone since the run would leave Explorer to complain, or not at all.
        std::wstring full;
        if (fs::LongFullPath(path, full) != 0) {
            return false;
        }
        const DWORD attributes = GetFileAttributesW(full.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return false;
        }
        const std::wstring shown = ForExplorer(full);
        const ComScope com;
        if (Executed(ShellExecuteW(nullptr, L"explore", shown.c_str(), nullptr, nullptr,
                                   SW_SHOWNORMAL))) {
            return true;
        }
        // Where no "explore" verb is registered, opening a folder shows it as well.
        return Executed(
            ShellExecuteW(nullptr, L"open", shown.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    }
};

}  // namespace

Shell& DesktopShell() {
    static WindowsDesktopShell shell;
    return shell;
}

}  // namespace parvex
