#include "picker/YABFFW.h"

#include <QFileDialog>
#include <QToolButton>

namespace parvex {

CYABFFW::CYABFFW(const CString& title, const CString& initialFolder, QWidget* owner)
    : m_title(title), m_owner(owner), m_initialFolder(initialFolder) {}

CYABFFW::~CYABFFW() = default;

int CYABFFW::DoModal() {
    QFileDialog dialog(m_owner, m_title);
    m_dialog = &dialog;
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog: a desktop's native one could offer to make a folder, which this
    // picker does not. Read-only only greys Qt's button for it, so it is hidden as well.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::ReadOnly);
    if (auto* newFolder = dialog.findChild<QToolButton*>("newFolderButton")) {
        newFolder->hide();
    }
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::FileName, QFileDialog::tr("Folder:"));
    connect(&dialog, &QFileDialog::currentChanged, this, [this, &dialog](const QString& path) {
        BrowseCallback(&dialog, BFFM_SELCHANGED, path, this);
    });
    BrowseCallback(&dialog, BFFM_INITIALIZED, {}, this);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (!accepted) {
        return IDCANCEL;
    }
    m_chosenPath = dialog.selectedFiles().first();
    return IDOK;
}

int CYABFFW::BrowseCallback(QFileDialog* window, UINT message, const CString& lParam,
                            CYABFFW* data) {
    switch (message) {
        case BFFM_INITIALIZED:
            data->OnInitialized();
            if (!data->m_initialFolder.isEmpty()) {
                window->setDirectory(data->m_initialFolder);
            }
            return 0;
        case BFFM_SELCHANGED:
            data->OnSelChanged(lParam);
            return 0;
        default:
            return 0;
    }
}

}  // namespace parvex
