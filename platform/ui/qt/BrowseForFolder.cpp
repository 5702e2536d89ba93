// The folder browser on Qt: Qt's own file dialog in folder mode. Paths are in display form
// (bytes that are not UTF-8 as lone surrogates) and keep their exact bytes both ways, although
// Qt knows file names only as UTF-8 text: a folder whose path Qt cannot name is browsed
// through its open descriptor (/proc/self/fd/N), and what is chosen there is given back under
// the folder's own path.

#include "platform/ui/BrowseForFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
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

// One browse: the folder it holds open for a start Qt cannot name, and the path Qt uses for
// that folder with the folder's own path. A child of the dialog, found by the calls made
// from the callback.
class Browse final : public QObject {
public:
    static constexpr const char* kName = "parvexBrowse";
    explicit Browse(QObject* dialog) : QObject(dialog) { setObjectName(kName); }

    // Where Qt is to show `path`.
    QString Show(const CString& path) {
        const QString qtPath(path);
        if (qtPath.isValidUtf16()) {
            return qtPath;
        }
        const std::string native = fs::DisplayToNative(path.Units());
        open_ = std::make_unique<OpenFolder>(native);
        alias_ = open_->Path();
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(native, error);
        aliased_ =
            QString::fromStdU16String(fs::NativeToDisplay(error ? native : absolute.native()));
        return alias_.isEmpty() ? NameableAncestor(qtPath) : alias_;
    }

    // A path from Qt, with the folder's own path in place of its alias.
    CString FromQt(const QString& path) const {
        if (!alias_.isEmpty() && path.startsWith(alias_) &&
            (path.size() == alias_.size() || path[alias_.size()] == '/')) {
            return aliased_ + path.mid(alias_.size());
        }
        return path;
    }

private:
    std::unique_ptr<OpenFolder> open_;
    QString alias_;
    QString aliased_;
};

}  // namespace

std::optional<CString> BrowseForFolder(const BrowseInfo& info) {
    QFileDialog dialog(info.owner, QString(info.title));
    auto* browse = new Browse(&dialog);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog: a desktop's native one could offer to make a folder. Read-only only
    // greys Qt's button for it, so it is hidden as well.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (info.flags & BIF_RETURNONLYFSDIRS) {
        options |= QFileDialog::ShowDirsOnly;
    }
    if (info.flags & BIF_NONEWFOLDERBUTTON) {
        options |= QFileDialog::ReadOnly;
    }
    dialog.setOptions(options);
    if (auto* newFolder = dialog.findChild<QToolButton*>("newFolderButton");
        newFolder && (info.flags & BIF_NONEWFOLDERBUTTON)) {
        newFolder->hide();
    }
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::FileName, QFileDialog::tr("Folder:"));
    if (info.callback) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [&info, &dialog, browse](const QString& path) {
                             info.callback(&dialog, BFFM_SELCHANGED, browse->FromQt(path),
                                           info.data);
                         });
        info.callback(&dialog, BFFM_INITIALIZED, {}, info.data);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return browse->FromQt(dialog.selectedFiles().first());
}

void BrowseSetSelection(HWND browser, const CString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(browser);
    auto* browse = dialog ? static_cast<Browse*>(dialog->findChild<QObject*>(
                                Browse::kName, Qt::FindDirectChildrenOnly))
                          : nullptr;
    if (browse && !path.IsEmpty()) {
        dialog->setDirectory(browse->Show(path));
    }
}

}  // namespace parvex
