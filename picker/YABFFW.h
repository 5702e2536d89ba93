#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>

#include "platform/ui/Win.h"

class QWidget;

namespace parvex {

// Browse-callback events.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILEDW = 4;

// Browse flags: folders of the file system only, a field to type a name, the resizable
// dialog, no button for a new folder, shares too.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;
constexpr UINT BIF_SHAREABLE = 0x8000;

// The folder picker: a modal folder dialog with a title, an initial folder and three hooks
// for its events. The shell's item lists have no Linux counterpart: an item is its path, and
// the accepted one is the chosen path.
class CYABFFW : public QObject {
    Q_OBJECT

public:
    CYABFFW(const CString& title, const CString& initialFolder, QWidget* owner);
    ~CYABFFW() override;

    // IDOK when a folder was accepted (the chosen path is then set), else IDCANCEL.
    int DoModal();
    CString GetChosenPath() const { return m_chosenPath; }

    // The dialog of the browse in progress; tests use it to act as the user.
    QFileDialog* Dialog() const { return m_dialog; }

protected:
    virtual void OnInitialized() {}
    virtual void OnSelChanged(const CString& /*item*/) {}
    virtual BOOL OnValidateFailed(const CString& /*typed*/) { return TRUE; }

    // Dispatches one event of the browse to the hooks; returns what the dialog is told.
    static int BrowseCallback(QFileDialog* window, UINT message, const CString& lParam,
                              CYABFFW* data);

private:
    const UINT m_flags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE |
                         BIF_NONEWFOLDERBUTTON | BIF_SHAREABLE;
    CString m_title;
    QWidget* m_owner;  // non-owning: the dialog that asked
    CString m_chosenPath;
    CString m_initialFolder;
    QPointer<QFileDialog> m_dialog;
};

}  // namespace parvex
