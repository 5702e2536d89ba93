#include "app/Settings.h"

#include <QSettings>
#include <QStandardPaths>

#include "app/NativeText.h"
#include "engine/IgnoreSnapshot.h"

namespace parvex {
namespace {

const char* const kPrimaryKey = "Roots/Primary";
const char* const kSecondaryKey = "Roots/Secondary";
const char* const kIgnoreKey = "Ignore/Names";
const char* const kPositionKey = "Window/Position";
const char* const kCompareContentsKey = "Compare/Contents";

// Only unreserved characters, '%' and the separators below are ever written, so the INI
// format quotes and escapes nothing and every byte comes back.
QString Encode(const CString& display, const QByteArray& keep) {
    return QString::fromLatin1(
        QByteArray::fromStdString(ToNative(display)).toPercentEncoding(keep));
}

std::optional<CString> Decode(const QString& encoded) {
    for (const QChar c : encoded) {
        if (c.unicode() > 0x7E || c.unicode() < 0x20) {
            return std::nullopt;  // not written by Encode
        }
    }
    return ToDisplay(QByteArray::fromPercentEncoding(encoded.toLatin1()).toStdString());
}

// A value as Encode wrote it, or nothing: missing, a list, a number or a point is not one.
std::optional<QString> Text(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// "X Y" in pixels; QSettings' own @Point() turns anything it cannot read into (0, 0).
std::optional<QPoint> ParsePosition(const QString& text) {
    const QStringList parts = text.split(' ');
    bool xRead = false, yRead = false;
    if (parts.size() == 2) {
        const int x = parts[0].toInt(&xRead);
        const int y = parts[1].toInt(&yRead);
        if (xRead && yRead) {
            return QPoint(x, y);
        }
    }
    return std::nullopt;
}

bool Written(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace

QString Settings::UserPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/parvex/parvex.conf";
}

Remembered Settings::Load() const {
    Remembered remembered;
    remembered.ignoreList = CStringList{kDefaultIgnoredName};
    const QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return remembered;
    }
    if (const auto text = Text(settings, kPrimaryKey)) {
        remembered.primaryRoot = Decode(*text).value_or(CString());
    }
    if (const auto text = Text(settings, kSecondaryKey)) {
        remembered.secondaryRoot = Decode(*text).value_or(CString());
    }
    if (const auto text = Text(settings, kIgnoreKey)) {
        // Names are separated by spaces, which Encode never leaves in a name. An empty list is
        // kept as such: the user removed every name.
        CStringList names;
        bool intact = true;
        for (const QString& encoded : text->split(' ', Qt::SkipEmptyParts)) {
            const auto name = Decode(encoded);
            intact = intact && name.has_value();
            if (name) {
                names.append(*name);
            }
        }
        if (intact) {
            remembered.ignoreList = names;
        }
    }
    if (const auto text = Text(settings, kPositionKey)) {
        remembered.position = ParsePosition(*text);
    }
    // Only what SaveCompareContents writes turns it on; anything else leaves it off.
    if (const auto text = Text(settings, kCompareContentsKey)) {
        remembered.compareContents = *text == QLatin1String("true");
    }
    return remembered;
}

bool Settings::SaveRoots(const CString& primaryRoot, const CString& secondaryRoot) const {
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kPrimaryKey, Encode(primaryRoot, "/"));
    settings.setValue(kSecondaryKey, Encode(secondaryRoot, "/"));
    return Written(settings);
}

bool Settings::SaveIgnoreList(const CStringList& ignoreList) const {
    QStringList encoded;
    for (const CString& name : ignoreList) {
        encoded << Encode(name, {});
    }
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kIgnoreKey, encoded.join(' '));
    return Written(settings);
}

bool Settings::SavePosition(const QPoint& position) const {
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kPositionKey, QString("%1 %2").arg(position.x()).arg(position.y()));
    return Written(settings);
}

bool Settings::SaveCompareContents(bool compareContents) const {
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kCompareContentsKey, compareContents ? "true" : "false");
    return Written(settings);
}

}  // namespace parvex
