/*
 * Reads and writes per-user settings through a fresh default QSettings on each call, with section
 * and key joined by a slash into one QSettings group path.
 */
#include "framework/SettingsStore.h"

#include <QSettings>

namespace framework {

namespace {

QString Path(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

int SettingsStore::GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    bool ok = false;
    // A missing key or a value that does not convert to an int gives defaultValue; a stored "12"
    // gives 12.
    const int value = QSettings().value(Path(section, key)).toInt(&ok);
    return ok ? value : defaultValue;
}

void SettingsStore::WriteProfileInt(const QString& section, const QString& key, int value)
{
    QSettings().setValue(Path(section, key), value);
}

QString SettingsStore::GetProfileString(const QString& section, const QString& key, const QString& defaultValue)
{
    return QSettings().value(Path(section, key), defaultValue).toString();
}

void SettingsStore::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    QSettings().setValue(Path(section, key), value);
}

} // namespace framework
