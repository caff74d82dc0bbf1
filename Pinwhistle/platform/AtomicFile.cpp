#include "platform/AtomicFile.h"

#include "platform/PosixFile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

constexpr qsizetype maxNameBytes = 255;

std::atomic<unsigned> tempCounter{0};

QByteArray tempNameFor(const QByteArray& name) {
    const QByteArray suffix =
        ".pinwhistle-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++tempCounter);
    QByteArray temp = "." + name + suffix;
    if (temp.size() > maxNameBytes)
        temp = suffix; // still hidden, and never a note name
    return temp;
}

} // namespace

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

WriteResult write(const QString& folder, const QString& name, const QByteArray& bytes,
                  Placement placement) {
    WriteResult out;
    const QString target = folder + QLatin1Char('/') + name;
    auto fail = [&](int code, const QString& what) {
        out.result = FileResult::failure(code, what);
        return out;
    };
    if (!isPlainName(name))
        return fail(EINVAL, QStringLiteral("%1 is not a file name inside %2").arg(name, folder));
    const QByteArray leaf = QFile::encodeName(name);

    PosixFile::Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return fail(errno, QStringLiteral("Could not write %1").arg(target));

    mode_t mode = 0666;
    bool keepMode = false;
    struct stat existing {};
    if (::fstatat(dir.get(), leaf.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (placement == Placement::createNew)
            return fail(EEXIST, QStringLiteral("Could not create %1").arg(target));
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR, QStringLiteral("Could not write %1").arg(target));
        if (S_ISREG(existing.st_mode)) {
            mode = existing.st_mode & 07777;
            keepMode = true;
        } else if (!S_ISLNK(existing.st_mode)) {
            return fail(EINVAL,
                        QStringLiteral("Could not write %1, which is no regular file").arg(target));
        }
    } else if (errno != ENOENT) {
        return fail(errno, QStringLiteral("Could not write %1").arg(target));
    }

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = tempNameFor(leaf);
        fd = ::openat(dir.get(), temp.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(errno,
                    QStringLiteral("Could not write %1 (no temporary file beside it)").arg(target));
    PosixFile::Descriptor file(fd);

    int code = 0;
    if (keepMode && ::fchmod(file.get(), mode) != 0)
        code = errno;
    if (!code && !PosixFile::writeAll(file.get(), bytes))
        code = errno;
    if (!code && ::fsync(file.get()) != 0)
        code = errno;
    struct statx sx {};
    if (!code &&
        ::statx(file.get(), "", AT_EMPTY_PATH, STATX_MTIME | STATX_SIZE | STATX_INO, &sx) != 0)
        code = errno;
    if (!code && ::close(file.release()) != 0)
        code = errno;
    if (!code) {
        if (placement == Placement::createNew)
            code = PosixFile::moveWithoutReplacing(dir.get(), temp.constData(), dir.get(),
                                                   leaf.constData());
        else if (::renameat(dir.get(), temp.constData(), dir.get(), leaf.constData()) != 0)
            code = errno;
    }
    if (code) {
        ::unlinkat(dir.get(), temp.constData(), 0);
        return fail(code, QStringLiteral("Could not write %1").arg(target));
    }
    // The rename is only durable once the folder's entry is on disk; a failure here leaves
    // the new bytes in place, so the write still counts as done.
    ::fsync(dir.get());

    out.stamp.modifiedNs = qint64(sx.stx_mtime.tv_sec) * 1'000'000'000 + sx.stx_mtime.tv_nsec;
    out.stamp.size = qint64(sx.stx_size);
    out.stamp.inode = sx.stx_ino;
    return out;
}

} // namespace AtomicFile
