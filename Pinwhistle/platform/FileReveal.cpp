#include "platform/FileReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

void openWithDesktop(const QString& folderPath) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {folderPath});
}

} // namespace

FileManagerRevealer::FileManagerRevealer()
    : FileManagerRevealer(QDBusConnection::sessionBus()) {}

FileManagerRevealer::FileManagerRevealer(QDBusConnection bus)
    : openFolder(openWithDesktop)
    , m_bus(std::move(bus)) {}

void FileManagerRevealer::reveal(const QString& filePath) {
    const QString folder = QFileInfo(filePath).path();
    auto fallback = openFolder;
    if (!m_bus.isConnected()) {
        if (fallback)
            fallback(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    // Answered later; the revealer may be gone by then, so the watcher keeps what it needs.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback, folder](QDBusPendingCallWatcher* w) {
                         if (QDBusPendingReply<>(*w).isError() && fallback)
                             fallback(folder);
                         w->deleteLater();
                     });
}
