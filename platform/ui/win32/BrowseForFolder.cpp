// The shell's folder browser. Paths are the system's UTF-16 units as they are, so a name that
// is not valid Unicode comes back unchanged.

#include "platform/ui/BrowseForFolder.h"

#include <string>

#include "platform/ui/win32/WideText.h"

namespace parvex {
namespace {

// The browser's newer form needs OLE on the calling thread; a thread that has it already
// keeps it.
class OleScope {
public:
    OleScope() : initialized_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleScope() {
        if (initialized_) {
            OleUninitialize();
        }
    }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;

private:
    bool initialized_;
};

// The folder's path, however long; empty for what is not a folder of the file system.
CString PathOf(PCIDLIST_ABSOLUTE folder) {
    std::wstring path(32768, L'\0');
    if (SHGetPathFromIDListEx(folder, path.data(), static_cast<DWORD>(path.size()),
                              GPFIDL_DEFAULT)) {
        path.resize(path.find(L'\0'));
        return win32::FromWide(path);
    }
    wchar_t shortPath[MAX_PATH] = {};
    return SHGetPathFromIDListW(folder, shortPath) ? CString(shortPath) : CString();
}

int CALLBACK Callback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
    const auto& info = *reinterpret_cast<const BrowseInfo*>(data);
    if (!info.callback) {
        return 0;
    }
    try {
        switch (message) {
            case BFFM_INITIALIZED:
                return info.callback(browser, BFFM_INITIALIZED, {}, info.data);
            case BFFM_SELCHANGED:
                return info.callback(browser, BFFM_SELCHANGED,
                                     PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)),
                                     info.data);
            default:
                return 0;
        }
    } catch (...) {
        return 0;  // nothing thrown crosses into the shell
    }
}

}  // namespace

std::optional<CString> BrowseForFolder(const BrowseInfo& info) {
    const OleScope ole;
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = info.owner;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = info.title.GetWide();
    browse.ulFlags = info.flags;
    browse.lpfn = &Callback;
    browse.lParam = reinterpret_cast<LPARAM>(&info);
    const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) {
        return std::nullopt;
    }
    const CString path = PathOf(chosen);
    CoTaskMemFree(chosen);
    if (path.IsEmpty()) {
        return std::nullopt;
    }
    return path;
}

void BrowseSetSelection(HWND browser, const CString& path) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.GetWide()));
}

}  // namespace parvex
