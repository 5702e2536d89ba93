/*
 * Runs the system's folder browser and keeps the path the user accepts. DoModal passes the object
 * itself along as callback data, and the static BrowseCallback turns it back into a picker to
 * reach its hooks.
 */
#include "picker/YABFFW.h"

namespace parvex {

CYABFFW::CYABFFW(const CString& title, const CString& initialFolder, CWnd* owner)
    : m_title(title), m_owner(owner), m_initialFolder(initialFolder) {}

int CYABFFW::DoModal() {
    BrowseInfo info;
    info.owner = m_owner ? m_owner->m_hWnd : nullptr;
    info.title = m_title;
    info.flags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    info.callback = &CYABFFW::BrowseCallback;
    info.data = reinterpret_cast<LPARAM>(this);
    const std::optional<CString> chosen = BrowseForFolder(info);
    // Cleared on both outcomes, so Dialog() gives no stale window after the browse.
    m_browser = nullptr;
    if (!chosen) {
        return IDCANCEL;
    }
    m_chosenPath = *chosen;
    return IDOK;
}

int CYABFFW::BrowseCallback(HWND window, UINT message, const CString& path, LPARAM data) {
    auto* picker = reinterpret_cast<CYABFFW*>(data);
    switch (message) {
        case BFFM_INITIALIZED:
            picker->m_browser = window;
            // The hook runs after m_browser is set, so it can use Dialog(), and before the initial
            // folder is selected.
            picker->OnInitialized();
            if (!picker->m_initialFolder.IsEmpty()) {
                BrowseSetSelection(window, picker->m_initialFolder);
            }
            return 0;
        case BFFM_SELCHANGED:
            picker->OnSelChanged(path);
            return 0;
        default:
            return 0;
    }
}

}  // namespace parvex
