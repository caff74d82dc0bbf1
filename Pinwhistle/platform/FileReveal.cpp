/*
 * Asks the desktop's file manager over the session bus to show a file or folder, and falls back to
 * opening a folder through `openFolder` when the bus is missing or the call fails.
 */
#include "platform/FileReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

void openWithDesktop(const QString& folderPath) {
    // Started without a shell, so the path needs no quoting, and not waited for.
    QProcess::startDetached(QStringLiteral("xdg-open"), {folderPath});
}

} // namespace

FileManagerRevealer::FileManagerRevealer()
    : FileManagerRevealer(QDBusConnection::sessionBus()) {}

FileManagerRevealer::FileManagerRevealer(QDBusConnection bus)
    : openFolder(openWithDesktop)
    , m_bus(std::move(bus)) {}

void FileManagerRevealer::reveal(const QString& filePath) {
    // The fallback cannot select a file, so it opens the folder around it: "/notes/a.md" gives
    // "/notes".
    ask(QStringLiteral("ShowItems"), filePath, QFileInfo(filePath).path());
}

void FileManagerRevealer::showFolder(const QString& folderPath) {
    if (!QFileInfo(folderPath).isDir())
        return;
    ask(QStringLiteral("ShowFolders"), folderPath, folderPath);
}

void FileManagerRevealer::ask(const QString& method, const QString& path,
                              const QString& fallbackFolder) {
    // An empty function turns the fallback off.
    auto fallback = openFolder;
    if (!m_bus.isConnected()) {
        if (fallback)
            fallback(fallbackFolder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    // The method takes a list of URIs, not paths, so a space travels as "%20".
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Answered later; the revealer may be gone by then, so the watcher keeps what it needs.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback, fallbackFolder](QDBusPendingCallWatcher* w) {
                         // A call unanswered after 5000 ms ends as an error too, so the fallback
                         // also covers a file manager that hangs.
                         if (QDBusPendingReply<>(*w).isError() && fallback)
                             fallback(fallbackFolder);
                         w->deleteLater();
                     });
}
