#include "platform/Trash.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

namespace Trash {
namespace {

// Qt writes the original path of ".trashinfo" unescaped; the format wants it escaped as in a
// URL, and file managers that follow it misread names with spaces or "%" otherwise.
void escapeOriginalPath(const QString& infoPath, const QString& originalPath) {
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = info.readAll().split('\n');
    info.close();
    const QByteArray original = QFile::encodeName(originalPath);
    bool changed = false;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const QByteArray value = line.mid(5);
        const bool unescapedCopy =
            value == original || (!value.startsWith('/') && original.endsWith("/" + value));
        const QByteArray escaped = QUrl::toPercentEncoding(QString::fromUtf8(value), "/");
        if (unescapedCopy && escaped != value) {
            line = "Path=" + escaped;
            changed = true;
        }
    }
    if (changed) {
        const QFileInfo where(infoPath);
        AtomicFile::write(where.path(), where.fileName(), lines.join('\n'));
    }
}

} // namespace

QString infoFileFor(const QString& trashPath) {
    const QFileInfo item(trashPath);
    const QDir files(item.path());
    if (files.dirName() != QLatin1String("files"))
        return {};
    return QFileInfo(files.path()).path() + QStringLiteral("/info/") + item.fileName() +
           QStringLiteral(".trashinfo");
}

MoveResult moveToTrash(const QString& path) {
    MoveResult out;
    // Qt 6.4 puts the Trash into the working directory when the data folder is missing.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome) || !QFileInfo(dataHome).isDir()) {
        out.result = FileResult::failure(
            ENOTDIR, QStringLiteral("Could not move %1 to the Trash: no data folder at %2")
                         .arg(path, dataHome));
        return out;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QFile file(absolute);
    if (!file.moveToTrash()) {
        out.result.ok = false;
        out.result.errorCode = EIO;
        out.result.error =
            QStringLiteral("Could not move %1 to the Trash: %2").arg(path, file.errorString());
        return out;
    }
    out.trashPath = file.fileName();
    if (QFileInfo(out.trashPath).isRelative()) {
        const QString misplaced = QFileInfo(out.trashPath).absoluteFilePath();
        FileSystem::moveNoReplace(misplaced, absolute);
        QFile::remove(infoFileFor(misplaced));
        out.trashPath.clear();
        out.result = FileResult::failure(
            ENOENT, QStringLiteral("Could not move %1 to the Trash: no Trash folder").arg(path));
        return out;
    }
    escapeOriginalPath(infoFileFor(out.trashPath), absolute);
    return out;
}

FileResult restore(const QString& trashPath, const QString& destination) {
    FileResult moved = FileSystem::moveNoReplace(trashPath, destination);
    if (!moved.ok)
        return moved;
    const QString info = infoFileFor(trashPath);
    if (!info.isEmpty())
        QFile::remove(info);
    return moved;
}

} // namespace Trash
