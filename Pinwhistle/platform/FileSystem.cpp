#include "platform/FileSystem.h"

#include "platform/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

qint64 nanoseconds(const statx_timestamp& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

QDateTime dateOf(const statx_timestamp& t) {
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000, Qt::UTC);
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::symlink;
    return FileKind::other;
}

FileStatus statusOf(const struct statx& sx) {
    FileStatus status;
    status.kind = kindOf(sx.stx_mode);
    if (sx.stx_mask & STATX_MTIME) {
        status.stamp.modifiedNs = nanoseconds(sx.stx_mtime);
        status.modificationDate = dateOf(sx.stx_mtime);
    }
    status.stamp.size = qint64(sx.stx_size);
    status.stamp.inode = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME)
        status.creationDate = dateOf(sx.stx_btime);
    return status;
}

constexpr unsigned statxMask =
    STATX_TYPE | STATX_MODE | STATX_MTIME | STATX_SIZE | STATX_INO | STATX_BTIME;

QString parentOf(const QString& path) {
    return QFileInfo(path).path();
}

// Copies a regular file next to `to` and links the copy into place, which fails when `to`
// exists; the source goes only once the copy is in place.
FileResult copyAcrossNoReplace(const QString& from, const QString& to) {
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return FileResult::failure(errno, QStringLiteral("Could not open %1").arg(from));
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno ? errno : EXDEV;
        ::close(in);
        return FileResult::failure(code, QStringLiteral("Could not move %1").arg(from));
    }
    const QString temp = QStringLiteral("%1/.%2.pinwhistle-move-%3")
                             .arg(parentOf(to), QFileInfo(to).fileName())
                             .arg(::getpid());
    const QByteArray tempName = encoded(temp);
    const int out =
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               st.st_mode & 07777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return FileResult::failure(code,
                                   QStringLiteral("Could not create a file beside %1").arg(to));
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!PosixFile::writeAll(out, buffer, n)) {
            ok = false;
            break;
        }
    }
    int code = ok ? 0 : errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && (::futimens(out, times) != 0 || ::fsync(out) != 0)) {
        ok = false;
        code = errno;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::link(tempName.constData(), encoded(to).constData()) != 0) {
        ok = false;
        code = errno;
    }
    ::unlink(tempName.constData());
    if (!ok)
        return FileResult::failure(code, QStringLiteral("Could not move %1 to %2").arg(from, to));
    ::unlink(encoded(from).constData());
    return FileResult::success();
}

FileStatus statusAt(int dirfd, const QString& name, FileSystem::Links links) {
    struct statx sx {};
    const int flags = links == FileSystem::Links::noFollow ? AT_SYMLINK_NOFOLLOW : 0;
    if (::statx(dirfd, encoded(name).constData(), flags, statxMask, &sx) != 0) {
        FileStatus missing;
        missing.errorCode = errno;
        return missing;
    }
    return statusOf(sx);
}

// Reads the whole of an opened file, whose descriptor it closes; `path` names it in messages.
FileSystem::ReadResult readOpened(int fd, const QString& path) {
    FileSystem::ReadResult read;
    if (fd < 0) {
        read.result = FileResult::failure(errno, QStringLiteral("Could not open %1").arg(path));
        return read;
    }
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, statxMask, &sx) != 0) {
        read.result = FileResult::failure(errno, QStringLiteral("Could not read %1").arg(path));
        ::close(fd);
        return read;
    }
    read.status = statusOf(sx);
    if (read.status.kind != FileKind::regular) {
        read.result = FileResult::failure(read.status.kind == FileKind::directory ? EISDIR : EINVAL,
                                          QStringLiteral("Could not read %1").arg(path));
        ::close(fd);
        return read;
    }
    read.bytes.resize(qsizetype(sx.stx_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == read.bytes.size())
            read.bytes.resize(filled + 4096); // the file grew since its status was taken
        const ssize_t n =
            ::read(fd, read.bytes.data() + filled, size_t(read.bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.result = FileResult::failure(errno, QStringLiteral("Could not read %1").arg(path));
            read.bytes.clear();
            ::close(fd);
            return read;
        }
        if (n == 0)
            break;
        filled += n;
    }
    read.bytes.resize(filled);
    ::close(fd);
    return read;
}

} // namespace

QDateTime FileStamp::modificationDate() const {
    if (isDistantPast())
        return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1'000'000, Qt::UTC);
}

FileResult FileResult::failure(int code, const QString& what) {
    return FileResult{false, code, what + QStringLiteral(": ") + FileSystem::errorText(code)};
}

namespace FileSystem {

QString errorText(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

FileStatus status(const QString& path, Links links) {
    return statusAt(AT_FDCWD, path, links);
}

bool itemExists(const QString& path) {
    return status(path, Links::noFollow).exists();
}

Listing listFolder(const QString& path) {
    Listing listing;
    DIR* dir = ::opendir(encoded(path).constData());
    if (!dir) {
        listing.result = FileResult::failure(
            errno, QStringLiteral("The folder %1 could not be listed").arg(path));
        return listing;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        listing.names.push_back(QFile::decodeName(name));
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0)
        listing.result = FileResult::failure(
            code, QStringLiteral("The folder %1 could not be listed").arg(path));
    return listing;
}

ReadResult readFile(const QString& path) {
    return readOpened(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC), path);
}

Folder::Folder(const QString& path)
    : m_path(path)
    , m_fd(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd < 0)
        m_openResult =
            FileResult::failure(errno, QStringLiteral("Could not open the folder %1").arg(path));
}

Folder::~Folder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileStatus Folder::status(const QString& name, Links links) const {
    if (m_fd < 0) {
        FileStatus missing;
        missing.errorCode = m_openResult.errorCode;
        return missing;
    }
    return statusAt(m_fd, name, links);
}

ReadResult Folder::readFile(const QString& name) const {
    const QString path = m_path + QLatin1Char('/') + name;
    if (m_fd < 0) {
        ReadResult read;
        read.result = FileResult::failure(m_openResult.errorCode,
                                          QStringLiteral("Could not open %1").arg(path));
        return read;
    }
    return readOpened(::openat(m_fd, encoded(name).constData(), O_RDONLY | O_CLOEXEC), path);
}

FileResult moveNoReplace(const QString& from, const QString& to) {
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    const int code =
        PosixFile::moveWithoutReplacing(AT_FDCWD, source.constData(), AT_FDCWD, target.constData());
    if (code == 0)
        return FileResult::success();
    if (code == EXDEV)
        return copyAcrossNoReplace(from, to);
    return FileResult::failure(code, QStringLiteral("Could not move %1 to %2").arg(from, to));
}

} // namespace FileSystem
