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

// The folder picker: a modal dialog that shows folders only, with a field to type a path and
// no way to make a new folder; a title, an initial folder and two hooks for its events. An
// item is its path, and the accepted one is the chosen path. Paths are in display form (bytes
// that are not UTF-8 as lone surrogates) and keep their exact bytes both ways, although Qt
// knows file names only as UTF-8 text: a folder whose path Qt cannot name is browsed through
// its open descriptor (/proc/self/fd/N), and what is chosen there is given back under the
// folder's own path.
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

    // Dispatches one event of the browse to the hooks; returns what the dialog is told.
    static int BrowseCallback(QFileDialog* window, UINT message, const CString& lParam,
                              CYABFFW* data);

private:
    CString m_title;
    QWidget* m_owner;  // non-owning: the dialog that asked
    CString m_chosenPath;
    CString m_initialFolder;
    QPointer<QFileDialog> m_dialog;
    // While a browse runs: where Qt starts, and the path Qt uses for a folder it cannot name
    // (empty when there is none) with that folder's own path, absolute.
    QString m_qtStart;
    QString m_alias;
    CString m_aliased;

    // A path from Qt, with the folder's own path in place of its alias.
    CString FromQt(const QString& path) const;
};

}  // namespace parvex
