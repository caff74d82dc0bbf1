/*
 * Carries out file system work with POSIX calls and hands failures back as values holding an errno
 * and a sentence. The free functions and Folder meet in the same helpers, which take a directory
 * descriptor and a name: the free ones pass AT_FDCWD, Folder passes its open descriptor. Both
 * kinds of whole-file read go through openForReading, which checks the opened descriptor and not
 * the name, and then differ only in how the bytes are gathered. A move falls back to a copy when
 * it reports EXDEV. No function here takes FolderLock by itself, so a caller that reads, changes
 * and writes back must hold one around the whole sequence.
 */
#include "platform/FileSystem.h"

#include "platform/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The fraction counts forward from the second even before 1970: -1 s with 750,000,000 ns is
// -250,000,000 ns, and dateOf makes -1000 + 750 = -250 ms of it.
qint64 nanoseconds(const statx_timestamp& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

QDateTime dateOf(const statx_timestamp& t) {
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000, Qt::UTC);
}

// A symlink can only come from a status taken with Links::noFollow; a following call reports the
// kind of the link's target.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::symlink;
    if (S_ISFIFO(mode))
        return FileKind::fifo;
    if (S_ISSOCK(mode))
        return FileKind::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::device;
    return FileKind::other;
}

FileStatus statusOf(const struct statx& sx) {
    FileStatus status;
    status.kind = kindOf(sx.stx_mode);
    // The mask tells which fields the file system filled in. Without a modification time the stamp
    // stays at the distant past and the date stays empty, so an unknown time is not taken for
    // 1970.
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

// Never waits for a writer: a named pipe opens at once and is then refused as no regular file.
constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Asks for the fields that statusOf reads; a field added there needs its bit here too.
constexpr unsigned statxMask =
    STATX_TYPE | STATX_MODE | STATX_MTIME | STATX_SIZE | STATX_INO | STATX_BTIME;

QString parentOf(const QString& path) {
    return QFileInfo(path).path();
}

// Copies a regular file next to `to` and links the copy into place, which fails when `to`
// exists; the source goes only once the copy is in place. The errno of a failed removal of the
// source, with the copy in place, goes to `sourceStayed`.
FileResult copyAcrossNoReplace(const QString& from, const QString& to, int& sourceStayed) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, so the move does not put a copy of the
    // target where the link should go.
    const int in = ::open(encoded(from).constData(), readFlags | O_NOFOLLOW);
    if (in < 0)
        return FileResult::failure(errno, QStringLiteral("Could not open %1").arg(from));
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno ? errno : EXDEV;
        ::close(in);
        return FileResult::failure(code, QStringLiteral("Could not move %1").arg(from));
    }
    // The temporary file lies in the target's folder because link() cannot cross file systems.
    // O_EXCL below makes sure that the file written to is a new one.
    const QByteArray tempName = encoded(parentOf(to)) + '/' + PosixFile::temporaryName();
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
            // A count of 0 is the end of the file; a negative one is a real error, since EINTR has
            // already gone round the loop.
            ok = n == 0;
            break;
        }
        if (!PosixFile::writeAll(out, buffer, n)) {
            ok = false;
            break;
        }
    }
    // The errno is kept now because the calls to close and unlink further down may overwrite it.
    int code = ok ? 0 : errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Times are set after the last write, which would itself move the modification time. The fsync
    // comes before the link, so the final name does not appear until the data has been flushed.
    if (ok && (::futimens(out, times) != 0 || ::fsync(out) != 0)) {
        ok = false;
        code = errno;
    }
    ::close(in);
    // Closing can report a late write error. The `ok` test keeps an earlier error code from being
    // replaced by this one.
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // link() fails with EEXIST when the name is taken, where rename() would replace the file.
    // After a success the file has two names, so removing the temporary one below leaves `to`
    // intact; after a failure the same call cleans up.
    if (ok && ::link(tempName.constData(), encoded(to).constData()) != 0) {
        ok = false;
        code = errno;
    }
    ::unlink(tempName.constData());
    if (!ok)
        return FileResult::failure(code, QStringLiteral("Could not move %1 to %2").arg(from, to));
    // The copy is already in place, so this still returns success; moveNoReplace reads
    // `sourceStayed` and turns it into a failure that says both names exist.
    if (::unlink(encoded(from).constData()) != 0)
        sourceStayed = errno;
    return FileResult::success();
}

FileStatus statusAt(int dirfd, const QByteArray& name, FileSystem::Links links) {
    struct statx sx {};
    const int flags = links == FileSystem::Links::noFollow ? AT_SYMLINK_NOFOLLOW : 0;
    // Any failure gives kind missing, a denied permission as well as an absent file. A caller that
    // must tell them apart has to look at errorCode: EACCES or ENOENT, for example.
    if (::statx(dirfd, name.constData(), flags, statxMask, &sx) != 0) {
        FileStatus missing;
        missing.errorCode = errno;
        return missing;
    }
    return statusOf(sx);
}

FileStatus statusAt(int dirfd, const QString& name, FileSystem::Links links) {
    return statusAt(dirfd, encoded(name), links);
}

// The failure of a name that is no regular file, in words.
FileResult notRegular(FileKind kind, const QString& path) {
    // Built by hand and not with failure(), which would append the system's text for the errno. A
    // pipe reads "x is a named pipe, not a regular file".
    return FileResult{
        false, kind == FileKind::directory ? EISDIR : EINVAL,
        QStringLiteral("%1 is %2, not a regular file").arg(path, FileSystem::kindText(kind))};
}

// An opened file, checked to be a regular one, with its status; `fd` is -1 after a failure,
// which `failure` then describes. A socket cannot be opened at all (ENXIO): its kind is told
// from the status of the name.
struct Opened {
    int fd = -1;
    FileStatus status;
    FileResult failure;

    Opened() = default;
    // The destructor closes `fd`, so a copy would close the same descriptor twice; callers
    // therefore pass an Opened by reference to be filled.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
        if (fd >= 0)
            ::close(fd);
    }
};

void openForReading(Opened& out, int dirfd, const QString& name, const QString& path) {
    const int fd = ::openat(dirfd, encoded(name).constData(), readFlags);
    if (fd < 0) {
        const int code = errno;
        // The errno of the open is saved first, since this second call may change it. The status
        // found here also reaches the caller with the failure, so it can still see what has the
        // name.
        const FileStatus named = statusAt(dirfd, name, FileSystem::Links::follow);
        if (named.exists())
            out.status = named;
        if (code == ENXIO && named.exists() && named.kind != FileKind::regular)
            out.failure = notRegular(named.kind, path);
        else
            out.failure = FileResult::failure(code, QStringLiteral("Could not open %1").arg(path));
        return;
    }
    PosixFile::Descriptor opened(fd);
    struct statx sx {};
    // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself. A file swapped
    // in under the same name after the open cannot mislead the check.
    if (::statx(fd, "", AT_EMPTY_PATH, statxMask, &sx) != 0) {
        out.failure = FileResult::failure(errno, QStringLiteral("Could not read %1").arg(path));
        return;
    }
    out.status = statusOf(sx);
    if (out.status.kind != FileKind::regular) {
        out.failure = notRegular(out.status.kind, path);
        return;
    }
    // Ownership passes to `out` only after the checks. On the returns above `out.fd` is still -1,
    // which is how callers recognise a failure.
    out.fd = opened.release();
}

// Retries interrupted reads; the count, 0 at the end of the file, or -1 with errno set.
ssize_t readSome(int fd, char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

FileSystem::ReadResult readBytes(int dirfd, const QString& name, const QString& path) {
    FileSystem::ReadResult read;
    Opened opened;
    openForReading(opened, dirfd, name, path);
    if (opened.fd < 0) {
        read.result = opened.failure;
        read.status = opened.status;
        return read;
    }
    read.status = opened.status;
    // The size is only a first guess, and the loop runs until a read returns 0. For 10,000 bytes
    // the first read can fill the buffer, which then grows to 14,096 so that the next read has
    // room to report the end; the final resize cuts it back to 10,000.
    read.bytes.resize(qsizetype(std::max<qint64>(read.status.stamp.size, 0)));
    qsizetype filled = 0;
    for (;;) {
        if (filled == read.bytes.size())
            read.bytes.resize(filled + 4096); // the file grew since its status was taken
        const ssize_t n =
            readSome(opened.fd, read.bytes.data() + filled, size_t(read.bytes.size() - filled));
        if (n < 0) {
            read.result = FileResult::failure(errno, QStringLiteral("Could not read %1").arg(path));
            read.bytes.clear();
            return read;
        }
        if (n == 0)
            break;
        filled += n;
    }
    read.bytes.resize(filled);
    return read;
}

// The length of the longest start of `bytes` that does not end inside a UTF-8 sequence; the
// rest waits for the next piece of the file.
qsizetype wholeSequences(const char* bytes, qsizetype size) {
    // Looks back over at most four bytes for the last lead byte. A piece ending in E2 82 finds E2
    // at back = 2 with length 3, so two bytes are held over; one ending in C3 A9 finds C3 with
    // length 2 and is whole. An invalid lead counts as length 1 and goes on to the decoder, which
    // rejects it.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const qsizetype length = c < 0x80           ? 1
                                 : (c >> 5) == 0x6  ? 2
                                 : (c >> 4) == 0xE  ? 3
                                 : (c >> 3) == 0x1E ? 4
                                                    : 1;
        return length > back ? size - back : size;
    }
    return size; // malformed either way: the decoder says so
}

FileSystem::TextResult readUtf8(int dirfd, const QString& name, const QString& path) {
    FileSystem::TextResult read;
    Opened opened;
    openForReading(opened, dirfd, name, path);
    if (opened.fd < 0) {
        read.result = opened.failure;
        read.status = opened.status;
        return read;
    }
    read.status = opened.status;
    // Drops the text decoded so far, so a failed read does not hand back the start of a file as if
    // it were the whole.
    const auto malformed = [&] {
        read.result =
            FileResult{false, EILSEQ, QStringLiteral("%1 is not valid UTF-8 text").arg(path)};
        read.text.clear();
        return read;
    };
    // Each piece is decoded whole; only the first one may lose a leading byte-order mark.
    QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder later(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    constexpr qsizetype piece = qsizetype(1) << 18;
    // One buffer per thread: a read of many small notes allocates it once.
    thread_local const std::unique_ptr<char[]> buffer(new char[piece]);
    QString& text = read.text;
    // UTF-8 never gives more UTF-16 units than bytes; the units not written are never touched.
    text.resize(qsizetype(std::max<qint64>(read.status.stamp.size, 0)) + 1);
    qsizetype filled = 0;
    qsizetype carried = 0;
    bool atStart = true;
    // The size the file's status gave: a read that stops short there has met the end of the
    // file, and no further read is needed to learn it (a larger file fills the request).
    const qint64 expected = read.status.stamp.size;
    qint64 total = 0;
    bool atEnd = false;
    while (!atEnd) {
        // Bytes held over from the last piece sit at the front of the buffer and the read goes in
        // behind them. At most three are carried, so there is always room: with two carried,
        // 262,142 are wanted.
        const qsizetype wanted = piece - carried;
        const ssize_t n = readSome(opened.fd, buffer.get() + carried, size_t(wanted));
        if (n < 0) {
            read.result = FileResult::failure(errno, QStringLiteral("Could not read %1").arg(path));
            read.text.clear();
            return read;
        }
        total += n;
        // A file of 1,000 bytes ends after one read: 1,000 is less than wanted and equals the
        // expected size. One of exactly 262,144 bytes fills the request, so a second read has to
        // return 0. A file that outgrew its status misses the equality and is also read until 0.
        atEnd = n == 0 || (n < wanted && total == expected);
        if (n == 0 && carried > 0)
            return malformed(); // the file ends inside a sequence
        if (n == 0)
            break;
        const qsizetype held = carried + n;
        const qsizetype whole = wholeSequences(buffer.get(), held);
        QStringDecoder& decoder = atStart ? first : later;
        // appendToBuffer does not check the room it is given, so the space must be made first. The
        // output pointer is taken after the resize, which may move the text. Growing by half keeps
        // the copying rare for a file that keeps growing.
        const qsizetype needed = filled + decoder.requiredSpace(whole);
        if (needed > text.size())
            text.resize(std::max(needed, text.size() + text.size() / 2)); // the file grew
        QChar* end =
            decoder.appendToBuffer(text.data() + filled, QByteArrayView(buffer.get(), whole));
        if (decoder.hasError())
            return malformed();
        filled = end - text.constData();
        // If the first read brings only EF BB, nothing is whole yet and no text has been decoded.
        // The next piece then still goes to `first`, which can recognise the complete byte-order
        // mark.
        atStart = atStart && whole == 0;
        carried = held - whole;
        // The held-over bytes move to the front for the next read; memmove, because source and
        // destination may overlap.
        std::memmove(buffer.get(), buffer.get() + whole, size_t(carried));
    }
    // Reached with bytes left over when the loop ended on a short read at the expected size; the
    // case of a read returning 0 has been dealt with inside the loop.
    if (carried > 0)
        return malformed();
    text.resize(filled);
    return read;
}

} // namespace

QDateTime FileStamp::modificationDate() const {
    // The marker value divided down to milliseconds would be an ordinary date in 1677. Half the
    // smallest qint64, taken as milliseconds, lies far before any date that nanoseconds can
    // express.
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

FileResult makeFolder(const QString& path) {
    // Cleaning drops a trailing slash. Without that the parent of "/a/b/" would come out as
    // "/a/b", the same folder again, and the recursion would take a useless step.
    const QString folder = QDir::cleanPath(path);
    const QByteArray name = encoded(folder);
    const auto made = [&] {
        if (::mkdir(name.constData(), 0777) == 0)
            return 0;
        const int code = errno;
        if (code != EEXIST)
            return code;
        // EEXIST is a success if a folder, or a link to one, has the name. This also covers
        // another process making the folder between two calls.
        return status(folder).kind == FileKind::directory ? 0 : EEXIST;
    };
    int code = made();
    // Tries the folder itself first and climbs only on ENOENT. With just "/a" present, "/a/b/c"
    // fails, makes "/a/b" through the recursion and is then tried once more. The comparison stops
    // the climb at a path that is its own parent, such as "/".
    if (code == ENOENT && parentOf(folder) != folder) {
        if (const FileResult parent = makeFolder(parentOf(folder)); !parent.ok)
            return parent;
        code = made();
    }
    if (code != 0)
        return FileResult::failure(code,
                                   QStringLiteral("Could not create the folder %1").arg(path));
    return FileResult::success();
}

Listing listFolder(const QString& path) {
    Listing listing;
    DIR* dir = ::opendir(encoded(path).constData());
    if (!dir) {
        listing.result = FileResult::failure(
            errno, QStringLiteral("The folder %1 could not be listed").arg(path));
        return listing;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be zero beforehand. After an error the names found so far stay in the listing beside
    // the failure.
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

// Reads directory records straight from the kernel into a 16 KiB buffer and calls `batch` on the
// calling thread, once for each buffer with a name kept. `keep` is also asked about "." and "..",
// which are not filtered here. Batches already handed over are not taken back if a later read
// fails.
FileResult listRawNames(const QString& path, bool (*keep)(const char* name, std::size_t length),
                        const std::function<void(std::vector<QByteArray>&&)>& batch) {
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(errno,
                                   QStringLiteral("The folder %1 could not be listed").arg(path));
    FileResult result;
    alignas(8) char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = FileResult::failure(
                errno, QStringLiteral("The folder %1 could not be listed").arg(path));
            break;
        }
        if (n == 0)
            break;
        std::vector<QByteArray> names;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            // Records vary in length, so the step is the record's own d_reclen and not the size of
            // the struct.
            at += entry->d_reclen;
            const std::size_t length = std::strlen(entry->d_name);
            if (keep(entry->d_name, length))
                names.emplace_back(entry->d_name, qsizetype(length));
        }
        if (!names.empty())
            batch(std::move(names));
    }
    ::close(fd);
    return result;
}

RawListing listRawNames(const QString& path, bool (*keep)(const char* name, std::size_t length)) {
    RawListing listing;
    listing.result = listRawNames(path, keep, [&](std::vector<QByteArray>&& names) {
        listing.names.insert(listing.names.end(), std::make_move_iterator(names.begin()),
                             std::make_move_iterator(names.end()));
    });
    return listing;
}

QString kindText(FileKind kind) {
    switch (kind) {
    case FileKind::missing:
        return QStringLiteral("missing");
    case FileKind::regular:
        return QStringLiteral("a regular file");
    case FileKind::directory:
        return QStringLiteral("a folder");
    case FileKind::symlink:
        return QStringLiteral("a symbolic link");
    case FileKind::fifo:
        return QStringLiteral("a named pipe");
    case FileKind::socket:
        return QStringLiteral("a socket");
    case FileKind::device:
        return QStringLiteral("a device");
    case FileKind::other:
        break;
    }
    return QStringLiteral("a special file");
}

ReadResult readFile(const QString& path) {
    // The first path is what gets opened, the second only names the file in messages; they differ
    // when the read goes through a Folder.
    return readBytes(AT_FDCWD, path, path);
}

TextResult readText(const QString& path) {
    return readUtf8(AT_FDCWD, path, path);
}

// The descriptor stays with the folder it opened even if that is renamed later. From then on
// m_path is good only for messages, while reads and status calls still reach the same folder.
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
    return status(encoded(name), links);
}

FileStatus Folder::status(const QByteArray& name, Links links) const {
    // Without this test a descriptor of -1 would reach statx and give EBADF in place of the real
    // reason the folder did not open.
    if (m_fd < 0) {
        FileStatus missing;
        missing.errorCode = m_openResult.errorCode;
        return missing;
    }
    return statusAt(m_fd, name, links);
}

// A read of the entry `name` of an open folder; a folder that did not open fails every read.
template<class Result, class Read>
Result readEntry(int fd, const QString& folder, const FileResult& opened, const QString& name,
                 Read read) {
    // The joined path serves the messages alone; the read itself takes the descriptor and the bare
    // name.
    const QString path = folder + QLatin1Char('/') + name;
    if (fd < 0) {
        Result failed;
        failed.result =
            FileResult::failure(opened.errorCode, QStringLiteral("Could not open %1").arg(path));
        return failed;
    }
    return read(fd, name, path);
}

ReadResult Folder::readFile(const QString& name) const {
    return readEntry<ReadResult>(m_fd, m_path, m_openResult, name, readBytes);
}

TextResult Folder::readText(const QString& name) const {
    return readEntry<TextResult>(m_fd, m_path, m_openResult, name, readUtf8);
}

MoveResult moveNoReplace(const QString& from, const QString& to) {
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    int stayed = 0;
    // EXDEV is the one code that leads to a copy; any other, EEXIST included, ends the move. Both
    // routes report a source they could not remove through `stayed`.
    const int code = PosixFile::moveWithoutReplacing(AT_FDCWD, source.constData(), AT_FDCWD,
                                                     target.constData(), &stayed);
    FileResult moved = FileResult::success();
    if (code == EXDEV)
        moved = copyAcrossNoReplace(from, to, stayed);
    else if (code != 0)
        moved = FileResult::failure(code, QStringLiteral("Could not move %1 to %2").arg(from, to));
    // Tested apart from `moved`, because the copy returns success when only the removal of the
    // source failed.
    if (stayed != 0)
        return {FileResult::failure(
                    stayed, QStringLiteral("Moved %1 to %2 but could not remove it").arg(from, to)),
                true};
    return {moved};
}

} // namespace FileSystem

namespace FileSystem {

FolderLock::FolderLock(const QString& folder, std::chrono::milliseconds bound)
    : m_fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (m_fd < 0) {
        m_result =
            FileResult::failure(errno, QStringLiteral("Could not open the folder %1").arg(folder));
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    std::chrono::microseconds pause{500};
    for (;;) {
        // flock belongs to the open descriptor and not to the process, so a second FolderLock on
        // the same folder conflicts with the first even in one thread: nesting them waits out the
        // bound and fails.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // a file system without such locks: there is no holder to wait for
        const Clock::time_point now = Clock::now();
        // The deadline is checked only after an attempt, so a bound of zero still tries once, and
        // the last sleep, cut to the time left, is followed by a final try.
        if (now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        // Waits of 0.5, 1, 2, 4, 8 and then 16 ms: a short hold is noticed quickly and a long one
        // costs few wake-ups.
        pause = std::min(pause * 2, std::chrono::microseconds{16000});
    }
    ::close(m_fd);
    m_fd = -1;
    // ETIMEDOUT is the code isBusy() tests for, so it must stay the same in both places.
    m_result = FileResult{false, ETIMEDOUT,
                          QStringLiteral("Another Pinwhistle writer has held the folder %1 "
                                         "for more than %2 ms")
                              .arg(folder)
                              .arg(bound.count())};
}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
}

} // namespace FileSystem
