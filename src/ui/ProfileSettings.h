#pragma once

#include <QSettings>

// The program's profile (the recent-file list, the print preview's page count, the language):
// the settings of the application "Tamsel" of the organisation the program's skeleton names.
// The organisation's name is part of the profile's path, never shown: it is not translated.
inline QSettings ProfileSettings()
{
    return QSettings(QStringLiteral("应用程序向导生成的本地应用程序"), QStringLiteral("Tamsel"));
}
