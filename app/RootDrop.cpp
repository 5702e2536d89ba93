#include "app/RootDrop.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include "app/NativeText.h"
#include "platform/ui/CDialog.h"
#include "res/resource.h"

namespace parvex {
namespace {

const char* const kEditProperty = "parvexRootEdit";

// file:///path and file://localhost/path name this machine; file://host/path may not.
bool NamesThisMachine(const QUrl& url) {
    const QString host = url.host();
    return host.isEmpty() || host == QLatin1String("localhost") ||
           host == QSysInfo::machineHostName();
}

// The folder is only named, never moved: a drop accepted as a move would let the file
// manager delete what it sent. Link or Copy, whichever the source offers; neither: refused.
bool AcceptWithoutMove(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else if (offered & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else {
        return false;
    }
    event->accept();
    return true;
}

}  // namespace

std::optional<std::string> DroppedFolder(const QMimeData& mime, FileSystem& fileSystem) {
    for (const QUrl& url : mime.urls()) {
        if (url.scheme() != QLatin1String("file") || !NamesThisMachine(url)) {
            continue;
        }
        // QUrl::toLocalFile decodes as UTF-8 and loses the bytes of other names: take the
        // path still percent-encoded and decode it to bytes.
        const std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        if (!path.empty() && IsFolder(fileSystem, path)) {
            return path;
        }
    }
    return std::nullopt;
}

RootDrop::RootDrop(CDialog& dialog, FileSystem& fileSystem)
    : QObject(&dialog), fileSystem_(fileSystem) {
    auto watch = [&](int controlId, int editId) {
        QWidget* control = dialog.GetDlgItem(controlId);
        control->setProperty(kEditProperty,
                             QVariant::fromValue<QObject*>(dialog.GetDlgItem(editId)));
        control->setAcceptDrops(true);
        control->installEventFilter(this);
    };
    watch(IDC_PRIMARY, IDC_PRIMARY);
    watch(IDC_PICK_PRIMARY, IDC_PRIMARY);
    watch(IDC_SECONDARY, IDC_SECONDARY);
    watch(IDC_PICK_SECONDARY, IDC_SECONDARY);
}

bool RootDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave) {
        offered_.reset();
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* mime = drop->mimeData();
    if (type != QEvent::DragMove) {
        offered_ = mime ? DroppedFolder(*mime, fileSystem_) : std::nullopt;
    }
    if (!offered_) {
        // Plain text drops into an edit box as into any other. Files, other machines'
        // folders and web links are refused, and the pointer says so before the button is
        // released; an edit box would otherwise take in their URL as text.
        if (mime && !mime->hasUrls() && qobject_cast<QLineEdit*>(watched)) {
            return false;
        }
        event->ignore();
        return true;
    }
    if (!AcceptWithoutMove(drop) || type != QEvent::Drop) {
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched->property(kEditProperty).value<QObject*>());
    // Typed over as a whole, so Ctrl+Z brings back what was there.
    edit->selectAll();
    edit->insert(ToDisplay(*offered_));
    offered_.reset();
    return true;
}

}  // namespace parvex
