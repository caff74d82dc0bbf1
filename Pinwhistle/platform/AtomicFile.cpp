#include "platform/AtomicFile.h"

#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

std::mutex hookMutex;
ScopedBeforeReplace::Hook beforeReplaceHook;

int runBeforeReplaceHook(const QString& folder, const QString& name) {
    ScopedBeforeReplace::Hook hook;
    {
        const std::lock_guard guard(hookMutex);
        hook = beforeReplaceHook;
    }
    return hook ? hook(folder, name) : 0;
}

qint64 secondOf(qint64 ns) {
    return ns >= 0 ? ns / 1'000'000'000 : -((-ns + 999'999'999) / 1'000'000'000);
}

FileStamp stampOf(const struct statx& sx) {
    FileStamp stamp;
    stamp.modifiedNs = qint64(sx.stx_mtime.tv_sec) * 1'000'000'000 + sx.stx_mtime.tv_nsec;
    stamp.size = qint64(sx.stx_size);
    stamp.inode = sx.stx_ino;
    return stamp;
}

// The whole second a new version should carry so that its whole-second stamp differs from the
// one it replaces: none when its own time already lies in a later second. A replaced time at
// most a second ahead of ours (our own earlier move) is moved past as well, so stamps of our
// writes never go back; one further in the future was not made by us and is not followed.
std::optional<qint64> movedSecond(qint64 writtenNs, const FileStamp& replaced) {
    if (replaced.isDistantPast())
        return std::nullopt;
    const qint64 ours = secondOf(writtenNs);
    const qint64 theirs = secondOf(replaced.modifiedNs);
    if (ours > theirs || theirs - ours > 1)
        return std::nullopt;
    return theirs + 1;
}

// A mark on the folder itself while a write is under way in it, set before the temporary file
// exists and cleared once it is gone: a mark found standing means a writer died and its
// temporary file may still lie in the folder, which is then looked through. Writers hold the
// folder's lock, so the mark is never another live writer's. Where no such attribute can be set
// (a file system without them), every write looks through the folder.
constexpr char writingMarkName[] = "user.pinwhistle.writing";

class WritingMark {
public:
    WritingMark(int dir, const QString& folder)
        : m_dir(dir) {
        char value[16];
        const bool standing = ::fgetxattr(dir, writingMarkName, value, sizeof value) >= 0;
        m_set = ::fsetxattr(dir, writingMarkName, "1", 1, 0) == 0;
        // Where no mark can be set, a killed writer could not have left one either.
        if (standing || !m_set)
            removeLeftovers(folder);
    }
    ~WritingMark() {
        if (m_set)
            ::fremovexattr(m_dir, writingMarkName);
    }
    WritingMark(const WritingMark&) = delete;
    WritingMark& operator=(const WritingMark&) = delete;

private:
    int m_dir;
    bool m_set = false;
};

bool isProcessAlive(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return true; // not a process id we can ask about: leave its file alone
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

std::optional<qint64> temporaryOwner(const QString& name) {
    if (!name.startsWith(u'.'))
        return std::nullopt;
    static const QString marker = QStringLiteral("pinwhistle-");
    const qsizetype at = name.lastIndexOf(marker);
    if (at < 1 || name[at - 1] != u'.')
        return std::nullopt;
    QStringView rest = QStringView(name).sliced(at + marker.size());
    if (rest.startsWith(u"move-"))
        rest = rest.sliced(5);
    qsizetype digits = 0;
    while (digits < rest.size() && digits < 10 && rest[digits].isDigit() &&
           rest[digits].unicode() < 0x80)
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const QStringView tail = rest.sliced(digits);
    if (!tail.isEmpty()) {
        if (tail.size() < 2 || tail.front() != u'-')
            return std::nullopt;
        for (const QChar c : tail.sliced(1)) {
            if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
                return std::nullopt;
        }
    }
    return rest.first(digits).toLongLong();
}

void removeLeftovers(const QString& folder, const std::vector<QString>& names) {
    std::optional<PosixFile::Descriptor> dir;
    for (const QString& name : names) {
        const std::optional<qint64> owner = temporaryOwner(name);
        if (!owner || *owner == ::getpid() || isProcessAlive(*owner))
            continue;
        if (!dir) {
            dir.emplace(
                ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir->get() < 0)
                return;
        }
        const QByteArray leaf = QFile::encodeName(name);
        PosixFile::Descriptor file(
            ::openat(dir->get(), leaf.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A writer in another process namespace has a process id we cannot see; its lock
        // still tells.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlinkat(dir->get(), leaf.constData(), 0);
    }
}

void removeLeftovers(const QString& folder) {
    // Only hidden names that carry the marker are decoded: a folder of 10,000 notes is listed
    // in the kernel's time alone.
    PosixFile::Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return;
    std::vector<QString> candidates;
    alignas(8) char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::getdents64(dir.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.' && std::strstr(entry->d_name, "pinwhistle-"))
                candidates.push_back(QFile::decodeName(entry->d_name));
        }
    }
    removeLeftovers(folder, candidates);
}

namespace {

// Writes the new content to the descriptor; 0 or the errno of the failure.
using ContentWriter = std::function<int(int fd)>;

WriteResult writeWith(const QString& folder, const QString& name, const ContentWriter& content,
                      Placement placement, const std::optional<FileStamp>& expected) {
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
    // The version being replaced, as a reader sees it.
    const FileStamp replaced = placement == Placement::replaceExisting
                                   ? expected.value_or(FileSystem::status(target).stamp)
                                   : FileStamp::distantPast();

    const WritingMark mark(dir.get(), folder);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = PosixFile::temporaryName();
        fd = ::openat(dir.get(), temp.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(errno,
                    QStringLiteral("Could not write %1 (no temporary file beside it)").arg(target));
    PosixFile::Descriptor file(fd);
    // Held until the rename, so that no one takes the file for a dead writer's.
    ::flock(file.get(), LOCK_EX | LOCK_NB);

    int code = 0;
    if (keepMode && ::fchmod(file.get(), mode) != 0)
        code = errno;
    if (!code)
        code = content(file.get());
    struct statx sx {};
    constexpr unsigned stampMask = STATX_MTIME | STATX_SIZE | STATX_INO;
    if (!code && ::statx(file.get(), "", AT_EMPTY_PATH, stampMask, &sx) != 0)
        code = errno;
    if (!code) {
        if (const std::optional<qint64> second = movedSecond(stampOf(sx).modifiedNs, replaced)) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(*second), 0}};
            if (::futimens(file.get(), times) != 0 ||
                ::statx(file.get(), "", AT_EMPTY_PATH, stampMask, &sx) != 0)
                code = errno;
        }
    }
    if (!code && ::fsync(file.get()) != 0)
        code = errno;
    if (!code)
        code = runBeforeReplaceHook(folder, name);
    if (!code && placement == Placement::replaceExisting && expected &&
        FileSystem::status(target).stamp != *expected) {
        ::unlinkat(dir.get(), temp.constData(), 0);
        out.changedMeanwhile = true;
        out.result = FileResult{false, ESTALE,
                                QStringLiteral("%1 changed while it was being written; it was "
                                               "left as the other writer left it")
                                    .arg(target)};
        return out;
    }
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
    out.stamp = stampOf(sx);
    return out;
}

} // namespace

WriteResult write(const QString& folder, const QString& name, const QByteArray& bytes,
                  Placement placement, const std::optional<FileStamp>& expected) {
    return writeWith(
        folder, name, [&](int fd) { return PosixFile::writeAll(fd, bytes) ? 0 : errno; }, placement,
        expected);
}

WriteResult writeText(const QString& folder, const QString& name,
                      std::initializer_list<QStringView> parts, Placement placement,
                      const std::optional<FileStamp>& expected) {
    return writeWith(
        folder, name,
        [&](int fd) {
            // Encoded a piece at a time, never splitting a surrogate pair, by the same encoder
            // as QString::toUtf8 (a lone surrogate becomes "?").
            constexpr qsizetype piece = qsizetype(1) << 16;
            for (QStringView part : parts) {
                while (!part.isEmpty()) {
                    qsizetype length = std::min(piece, part.size());
                    if (length < part.size() && part[length - 1].isHighSurrogate())
                        --length;
                    if (!PosixFile::writeAll(fd, part.first(length).toUtf8()))
                        return errno;
                    part = part.sliced(length);
                }
            }
            return 0;
        },
        placement, expected);
}

ScopedBeforeReplace::ScopedBeforeReplace(Hook hook) {
    const std::lock_guard guard(hookMutex);
    beforeReplaceHook = std::move(hook);
}

ScopedBeforeReplace::~ScopedBeforeReplace() {
    const std::lock_guard guard(hookMutex);
    beforeReplaceHook = nullptr;
}

} // namespace AtomicFile
