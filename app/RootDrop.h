#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "engine/FileSystem.h"

class QLineEdit;
class QMimeData;

namespace parvex {

class CDialog;

// The folder a drop from a file manager names: the first local file URL of the list that is
// a folder (after following links), as its exact bytes. Other schemes, other hosts and
// entries that are not folders are passed over; nothing when none is left.
std::optional<std::string> DroppedFolder(const QMimeData& mime, FileSystem& fileSystem);

// Lets folders dropped onto a root's edit box or onto its "Pick..." button fill that edit
// box. Installed on the four controls by the main dialog; owned by the dialog.
class RootDrop : public QObject {
    Q_OBJECT

public:
    // `fileSystem` tells folders from other entries: the one the dialog compares.
    RootDrop(CDialog& dialog, FileSystem& fileSystem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the drag under way offers, found when it enters: a drag calls for DragMove at
    // every step of the pointer, and a slow mount must not be asked each time.
    std::optional<std::string> offered_;
    FileSystem& fileSystem_;
};

}  // namespace parvex
