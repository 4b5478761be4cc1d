#pragma once

#include <QString>

namespace framework {

// The per-user settings store of the application (QSettings under the
// organisation and application name "VuroClient3").
class SettingsStore {
public:
    static int GetProfileInt(const QString& section, const QString& key, int defaultValue);
    static void WriteProfileInt(const QString& section, const QString& key, int value);
    static QString GetProfileString(const QString& section, const QString& key,
                                    const QString& defaultValue = {});
    static void WriteProfileString(const QString& section, const QString& key, const QString& value);
};

} // namespace framework
