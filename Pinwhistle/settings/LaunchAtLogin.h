#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

// Starting the app when the user logs in, through the desktop's autostart folder
// ($XDG_CONFIG_HOME/autostart): an entry that runs the app's own executable. The entry names
// the executable by its absolute path, quoted, never the command-line name beside it.
namespace LaunchAtLogin {

inline const QString entryName = QStringLiteral("com.brindlemoss.Pinwhistle.desktop");

QString autostartFolder();
QString entryPath();

// The desktop entry that starts `executable`.
QByteArray entryText(const QString& executable);

// On: writes the entry (atomically, creating the folder); off: removes that entry and nothing
// else. `executable` defaults to the running program.
FileResult apply(bool enabled, const QString& executable = QString());

} // namespace LaunchAtLogin
