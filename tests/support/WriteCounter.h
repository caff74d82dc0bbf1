#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

// Counts the writes of the note files of a folder: every atomic write ends in a rename onto
// the file's name, which inotify reports once. Reads what the kernel queued when asked. (The
// creations of the writes' temporary files keep the kernel from merging two renames onto one
// name that are not read in between.)
class WriteCounter {
public:
    explicit WriteCounter(const QString& folder) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~WriteCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    bool isValid() const { return m_fd >= 0; }

    int writesOf(const QString& name) {
        drain();
        return m_counts.value(name);
    }
    void reset() {
        drain();
        m_counts.clear();
    }

private:
    void drain() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    const QString name = QFile::decodeName(QByteArray(event->name));
                    if (event->mask & IN_MOVED_TO)
                        ++m_counts[name];
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd = -1;
    QHash<QString, int> m_counts;
};
