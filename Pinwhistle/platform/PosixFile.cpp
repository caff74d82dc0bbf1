/*
 * Wraps Linux file calls so that each one reports failure through errno or a returned errno value,
 * which callers must read before another call changes it.
 */
#include "platform/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixFile {

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QByteArray temporaryName() {
    quint32 random = 0;
    // GRND_NONBLOCK makes getrandom fail rather than wait while the kernel's pool is not ready;
    // random_device then supplies the number.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = std::random_device{}();
    char name[48];
    const int length = std::snprintf(name, sizeof name, ".pinwhistle-%ld-%08x", long(::getpid()),
                                     unsigned(random));
    return QByteArray(name, length);
}

int moveWithoutReplacing(int fromDir, const char* from, int toDir, const char* to,
                         int* sourceStayed) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these errors lead to the fallback; any other, such as EEXIST for a taken name, is the
    // answer itself.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    struct stat st {};
    if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return ENOTSUP;
    if (::linkat(fromDir, from, toDir, to, 0) != 0)
        return errno;
    // Linking before unlinking keeps the file under at least one name throughout.
    if (::unlinkat(fromDir, from, 0) != 0 && sourceStayed)
        *sourceStayed = errno;
    return 0;
}

} // namespace PosixFile
