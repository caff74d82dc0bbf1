/*
 * Moves files into the desktop's Trash and back, keeping each item under "files" paired with its
 * ".trashinfo" record under "info". moveToTrash makes sure that the data folder exists and then
 * goes by the length of the name: ordinary names go through QFile and get their record escaped
 * afterwards, while long ones are placed by hand with a record that is escaped from the start. On
 * success trashPath holds the item's new place, which restore needs to move it back and to find
 * the record.
 */
#include "platform/Trash.h"

#include "platform/AtomicFile.h"

#include "platform/PosixFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // Only a value that is still the plain path is escaped, or "%20" would become "%2520". A
        // relative value counts as plain when the original path ends with it, as "a b.txt" does
        // for "/mnt/usb/a b.txt".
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

// Longer names than this do not leave room for ".trashinfo" and a number within a file name's
// 255 bytes; Qt's own trash then retries for ever.
constexpr qsizetype longNameBytes = 200;
// Includes the number that a retry adds; with the 10 bytes of ".trashinfo" a record's name comes
// to 190.
constexpr qsizetype keptNameBytes = 180;

// `name` cut to at most `bytes` bytes of UTF-8 at a character boundary, with `suffix` put
// before its extension.
QByteArray shortened(const QString& name, qsizetype bytes, const QString& suffix) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place marks a hidden file and starts no extension, so ".notes" is all stem.
    const QString extension = suffix + (dot > 0 ? name.sliced(dot) : QString());
    QString stem = dot > 0 ? name.first(dot) : name;
    // For 180 bytes with the suffix "-1" and the extension ".txt", 6 bytes are set aside and the
    // stem may keep 174.
    const qsizetype room = bytes - QFile::encodeName(extension).size();
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
        stem.chop(stem.back().isLowSurrogate() && stem.size() > 1 ? 2 : 1);
    return QFile::encodeName(stem + extension);
}

// The home Trash by hand, for a name too long for Qt's: the item goes to Trash/files under a
// shorter free name, and its ".trashinfo" keeps the original path as the format says.
MoveResult moveLongNameToTrash(const QString& absolute, const QString& dataHome) {
    MoveResult out;
    const QString trash = dataHome + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) ||
        !QDir().mkpath(trash + QStringLiteral("/info"))) {
        out.result = FileResult::failure(
            EACCES, QStringLiteral("Could not move %1 to the Trash: no Trash folder at %2")
                        .arg(absolute, trash));
        return out;
    }
    const QString original = QFileInfo(absolute).fileName();
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        "\n";
    // The first attempt uses the shortened name as it is; later ones add "-1", "-2" and so on
    // until a name is free.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QByteArray name = shortened(
            original, keptNameBytes, attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt));
        const QString infoPath = trash + QStringLiteral("/info/") + QFile::decodeName(name) +
                                 QStringLiteral(".trashinfo");
        const QString filesPath = trash + QStringLiteral("/files/") + QFile::decodeName(name);
        // The record comes before the item: O_EXCL lets only one process create it, which reserves
        // the name for the move below.
        PosixFile::Descriptor fd(::open(QFile::encodeName(infoPath).constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        0600));
        if (fd.get() < 0 && errno == EEXIST)
            continue;
        if (fd.get() < 0 || !PosixFile::writeAll(fd.get(), info)) {
            out.result = FileResult::failure(
                errno, QStringLiteral("Could not move %1 to the Trash").arg(absolute));
            QFile::remove(infoPath);
            return out;
        }
        const FileResult moved = FileSystem::moveNoReplace(absolute, filesPath);
        if (!moved.ok) {
            // A record must not stay behind without its item. With EEXIST an item of that name
            // lies in "files" without a record, so the next number is tried.
            QFile::remove(infoPath);
            if (moved.errorCode == EEXIST)
                continue;
            out.result = moved;
            return out;
        }
        out.trashPath = filesPath;
        return out;
    }
    out.result = FileResult::failure(
        EEXIST, QStringLiteral("Could not move %1 to the Trash: no free name there").arg(absolute));
    return out;
}

} // namespace

// Goes from "/x/Trash/files/a.txt" to "/x/Trash/info/a.txt.trashinfo". The result is empty for an
// item that does not lie directly in a folder called "files".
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
    // Measured in encoded bytes, as the file system's limit is: 150 letters of two bytes each
    // already count as 300.
    if (QFile::encodeName(QFileInfo(absolute).fileName()).size() > longNameBytes)
        return moveLongNameToTrash(absolute, dataHome);
    QFile file(absolute);
    if (!file.moveToTrash()) {
        out.result.ok = false;
        out.result.errorCode = EIO;
        out.result.error =
            QStringLiteral("Could not move %1 to the Trash: %2").arg(path, file.errorString());
        return out;
    }
    // After a successful move QFile names the file's new place in the Trash.
    out.trashPath = file.fileName();
    // A relative place means that the Trash was made in the working directory, so the item goes
    // back to its old path and the caller gets a failure.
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
    // Leaving before the record is touched keeps an item that could not be moved restorable.
    if (!moved.ok)
        return moved;
    const QString info = infoFileFor(trashPath);
    if (!info.isEmpty())
        QFile::remove(info);
    return moved;
}

} // namespace Trash
