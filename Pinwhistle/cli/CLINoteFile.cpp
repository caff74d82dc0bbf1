#include "cli/CLINoteFile.h"

#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CLINoteFile {

QString temporaryName(const QString& filename) {
    return QLatin1Char('.') + filename + QLatin1String(".pinwhistle-") +
           QString::number(::getpid());
}

FileResult write(const QString& folder, const QString& filename, const QByteArray& bytes,
                 Placement placement) {
    const QString target = folder + QLatin1Char('/') + filename;
    if (filename.isEmpty() || filename.contains(QLatin1Char('/')) || filename.startsWith(u'.'))
        return FileResult::failure(EINVAL,
                                   QStringLiteral("%1 is not a note file name").arg(filename));
    const QByteArray leaf = QFile::encodeName(filename);
    const QByteArray temp = QFile::encodeName(temporaryName(filename));

    PosixFile::Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return FileResult::failure(errno, QStringLiteral("Could not write %1").arg(target));

    // A replaced note file keeps its permissions; a link at the name is replaced, never
    // written through.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat existing {};
    if (::fstatat(dir.get(), leaf.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (placement == Placement::createNew)
            return FileResult::failure(EEXIST, QStringLiteral("Could not create %1").arg(target));
        if (S_ISDIR(existing.st_mode))
            return FileResult::failure(EISDIR, QStringLiteral("Could not write %1").arg(target));
        if (S_ISREG(existing.st_mode)) {
            mode = existing.st_mode & 07777;
            keepMode = true;
        }
    }

    // A leftover of an earlier process with the same id is overwritten; a link at the
    // temporary name is refused.
    PosixFile::Descriptor file(::openat(
        dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0)
        return FileResult::failure(errno, QStringLiteral("Could not write %1").arg(target));
    if ((keepMode && ::fchmod(file.get(), mode) != 0) || !PosixFile::writeAll(file.get(), bytes) ||
        ::fsync(file.get()) != 0 || ::close(file.release()) != 0)
        return FileResult::failure(errno, QStringLiteral("Could not write %1").arg(target));

    if (placement == Placement::createNew) {
        if (const int code = PosixFile::moveWithoutReplacing(dir.get(), temp.constData(), dir.get(),
                                                             leaf.constData())) {
            // Our own temporary file is of no use once the name is gone; any other failure
            // leaves it, as a failed replace does.
            if (code == EEXIST)
                ::unlinkat(dir.get(), temp.constData(), 0);
            return FileResult::failure(code, QStringLiteral("Could not create %1").arg(target));
        }
    } else if (::renameat(dir.get(), temp.constData(), dir.get(), leaf.constData()) != 0) {
        return FileResult::failure(errno, QStringLiteral("Could not replace %1").arg(target));
    }
    ::fsync(dir.get());
    return FileResult::success();
}

} // namespace CLINoteFile
