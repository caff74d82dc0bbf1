#pragma once

#include <QByteArray>

#include <utility>

// Small building blocks over file descriptors, shared by every writer of note files.
namespace PosixFile {

// Closes its descriptor when destroyed.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Writes every byte, retrying interrupted and short writes; false with errno set on failure.
bool writeAll(int fd, const char* data, qint64 size);
inline bool writeAll(int fd, const QByteArray& bytes) {
    return writeAll(fd, bytes.constData(), bytes.size());
}

// A fresh name for a temporary file: ".pinwhistle-<process id>-<8 random hex digits>", hidden,
// never a note's name, and short whatever the name of the file it stands in for.
QByteArray temporaryName();

// Moves `from` to `to` (both relative to their folder descriptors, or AT_FDCWD) only while
// nothing has the name `to`: renameat2 with RENAME_NOREPLACE, or on a file system without that
// flag a hard link and unlink, which is just as exclusive. Returns 0 or the errno. When the
// link is made but `from` cannot be unlinked, both names stay: 0 all the same, and the errno of
// the unlink in `sourceStayed` when given.
int moveWithoutReplacing(int fromDir, const char* from, int toDir, const char* to,
                         int* sourceStayed = nullptr);

} // namespace PosixFile
