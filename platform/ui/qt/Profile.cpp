/*
 * Keeps string settings in an INI file through QSettings, opened at location_ for the length of
 * each call. Reads and writes build their key the same way, as section/entry, so what one stores
 * the other finds.
 */
#include "platform/ui/Profile.h"

#include <QSettings>
#include <QStandardPaths>

namespace parvex {
namespace {

QString Key(const char* section, const char* entry) {
    return QString::fromUtf8(section) + '/' + QString::fromUtf8(entry);
}

}  // namespace

CString Profile::UserLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/parvex/parvex.conf";
}

std::optional<CString> Profile::GetString(const char* section, const char* entry) const {
    const QSettings settings(QString(location_), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return std::nullopt;
    }
    // A list, a number or a point is not a string, whatever it would convert to.
    const QVariant value = settings.value(Key(section, entry));
    // A missing entry ends here too: its value is an invalid QVariant, not a string.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return CString(value.toString());
}

bool Profile::WriteString(const char* section, const char* entry, const CString& value) const {
    QSettings settings(QString(location_), QSettings::IniFormat);
    settings.setValue(Key(section, entry), QString(value));
    // setValue only changes memory; sync writes the file, so that status can tell whether the
    // write failed.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace parvex
