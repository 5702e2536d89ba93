#pragma once

#include <QPoint>
#include <QString>
#include <optional>

#include "platform/ui/Win.h"

namespace parvex {

// What the main dialog starts with when nothing else is said, and what it keeps between runs.
struct Remembered {
    CString primaryRoot;
    CString secondaryRoot;
    CStringList ignoreList;          // kDefaultIgnoredName until the user changes it
    std::optional<QPoint> position;  // the window's top-left corner on the desktop
    bool compareContents = false;    // START compares the bytes of files of one size
};

// The INI file where Parvex remembers its roots, its ignore list, the window's position and
// whether contents are compared.
// Names are kept as their percent-encoded bytes, so one that is not UTF-8 comes back exactly;
// a file that is missing, unreadable or not as written here gives the defaults for what it
// spoils, never a failure.
class Settings {
public:
    explicit Settings(QString path) : path_(std::move(path)) {}

    // The user's file: parvex/parvex.conf in the XDG configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config).
    static QString UserPath();

    const QString& Path() const { return path_; }

    Remembered Load() const;
    // Each returns false when the file could not be written.
    bool SaveRoots(const CString& primaryRoot, const CString& secondaryRoot) const;
    bool SaveIgnoreList(const CStringList& ignoreList) const;
    bool SavePosition(const QPoint& position) const;
    bool SaveCompareContents(bool compareContents) const;

private:
    QString path_;
};

}  // namespace parvex
