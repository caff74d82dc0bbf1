/*
 * Switches starting at login on and off by writing or removing one desktop entry in the user's
 * autostart folder. apply() is the way in: it finds the folder, builds the text with the
 * executable quoted for the Exec line, and reports the outcome as a FileResult. No state is kept,
 * as the file itself is the setting.
 */
#include "settings/LaunchAtLogin.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace LaunchAtLogin {
namespace {

// A desktop entry's Exec argument: quoted, with the characters the quoting reserves escaped,
// then written as a string value (which escapes the backslash once more) with "%" doubled.
QString quotedExecArgument(const QString& path) {
    // Two passes, and their order matters: a$b becomes a\$b in the first, then the second doubles
    // that backslash to give a\\$b. A backslash in the path ends up as four, and 100% as 100%%.
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString value;
    for (QChar c : QString(u'"' + quoted + u'"')) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'%')
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

} // namespace

QString autostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString entryPath() {
    return autostartFolder() + u'/' + entryName;
}

QByteArray entryText(const QString& executable) {
    // The path goes in through a single arg() call, which does not scan inserted text, so a "%" in
    // it is left alone.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Pinwhistle\n"
                                  "Comment=Markdown sticky notes that float on the desktop\n"
                                  "Exec=%1\n"
                                  "Icon=com.brindlemoss.Pinwhistle\n"
                                  "Terminal=false\n"
                                  "StartupNotify=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(quotedExecArgument(executable));
    return text.toUtf8();
}

FileResult apply(bool enabled, const QString& executable) {
    const QString folder = autostartFolder();
    if (!enabled) {
        // exists() follows links and is false for a dangling one, so the link test is needed for
        // such an entry to be removed. An entry already absent counts as success.
        if (!QFile::exists(entryPath()) && !QFileInfo(entryPath()).isSymLink())
            return FileResult::success();
        if (!QFile::remove(entryPath()))
            return FileResult::failure(EACCES, QStringLiteral("Could not remove ") + entryPath());
        return FileResult::success();
    }
    if (!QDir().mkpath(folder))
        return FileResult::failure(EACCES, QStringLiteral("Could not create ") + folder);
    // An empty path stands for the running program.
    const QString program =
        executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    return AtomicFile::write(folder, entryName, entryText(program)).result;
}

} // namespace LaunchAtLogin
