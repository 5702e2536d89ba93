#include "picker/YABFFW.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fs/DisplayName.h"

namespace parvex {
namespace {

// A folder held open for the length of a browse, under a path Qt can name.
class OpenFolder {
public:
    explicit OpenFolder(const std::string& native)
        : descriptor_(::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Empty when the folder could not be opened or /proc is not there to reach it.
    QString Path() const {
        const QString path = QStringLiteral("/proc/self/fd/%1").arg(descriptor_);
        return descriptor_ >= 0 && QFileInfo(path).isDir() ? path : QString();
    }

private:
    int descriptor_;
};

// The longest leading part of `path` that ends before the first name Qt cannot represent;
// Qt would otherwise turn that name into other bytes, which may name another folder.
QString NameableAncestor(const QString& path) {
    qsizetype first = 0;
    while (first < path.size()) {
        if (path[first].isHighSurrogate() && first + 1 < path.size() &&
            path[first + 1].isLowSurrogate()) {
            first += 2;
        } else if (path[first].isSurrogate()) {
            break;
        } else {
            ++first;
        }
    }
    const qsizetype separator = path.lastIndexOf('/', first);
    return separator == 0 ? QStringLiteral("/") : path.left(std::max<qsizetype>(separator, 0));
}

}  // namespace

CYABFFW::CYABFFW(const CString& title, const CString& initialFolder, QWidget* owner)
    : m_title(title), m_owner(owner), m_initialFolder(initialFolder) {}

CYABFFW::~CYABFFW() = default;

int CYABFFW::DoModal() {
    // Qt decodes names as UTF-8, lists none that is not, and turns a lone surrogate into other
    // bytes: a start it cannot name is reached through the open folder.
    std::optional<OpenFolder> start;
    m_qtStart = m_initialFolder;
    if (!m_initialFolder.isValidUtf16()) {
        const std::string native = fs::DisplayToNative(m_initialFolder.toStdU16String());
        start.emplace(native);
        m_alias = start->Path();
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(native, error);
        m_aliased =
            QString::fromStdU16String(fs::NativeToDisplay(error ? native : absolute.native()));
        m_qtStart = m_alias.isEmpty() ? NameableAncestor(m_initialFolder) : m_alias;
    }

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
        BrowseCallback(&dialog, BFFM_SELCHANGED, FromQt(path), this);
    });
    BrowseCallback(&dialog, BFFM_INITIALIZED, {}, this);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (accepted) {
        m_chosenPath = FromQt(dialog.selectedFiles().first());
    }
    m_alias.clear();
    return accepted ? IDOK : IDCANCEL;
}

CString CYABFFW::FromQt(const QString& path) const {
    if (!m_alias.isEmpty() && path.startsWith(m_alias) &&
        (path.size() == m_alias.size() || path[m_alias.size()] == '/')) {
        return m_aliased + path.mid(m_alias.size());
    }
    return path;
}

int CYABFFW::BrowseCallback(QFileDialog* window, UINT message, const CString& lParam,
                            CYABFFW* data) {
    switch (message) {
        case BFFM_INITIALIZED:
            data->OnInitialized();
            if (!data->m_qtStart.isEmpty()) {
                window->setDirectory(data->m_qtStart);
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
