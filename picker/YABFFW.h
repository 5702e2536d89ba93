#pragma once

#include "platform/ui/BrowseForFolder.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Win.h"

namespace parvex {

// The folder picker: the system's folder browser showing folders only, with a field to type
// a path and no way to make a new folder; a title, an initial folder and two hooks for its
// events. An item is its path, and the accepted one is the chosen path.
class CYABFFW {
public:
    CYABFFW(const CString& title, const CString& initialFolder, CWnd* owner);
    virtual ~CYABFFW() = default;

    // IDOK when a folder was accepted (the chosen path is then set), else IDCANCEL.
    int DoModal();
    CString GetChosenPath() const { return m_chosenPath; }

    // The browser's window while a browse runs; tests use it to act as the user.
    HWND Dialog() const { return m_browser; }

protected:
    virtual void OnInitialized() {}
    virtual void OnSelChanged(const CString& /*item*/) {}

    // Dispatches one event of the browse to the hooks; returns what the browser is told.
    static int BrowseCallback(HWND window, UINT message, const CString& path, LPARAM data);

private:
    CString m_title;
    CWnd* m_owner;  // non-owning: the dialog that asked
    CString m_chosenPath;
    CString m_initialFolder;
    HWND m_browser = nullptr;
};

}  // namespace parvex
