/*
 * Turns the inotify events of one folder into batches of changed names, spaced at least one timer
 * interval apart. Once start() has set up the watch, the socket notifier calls readEvents, which
 * gathers names into m_pending. With the timer idle they are reported at once; otherwise they wait
 * for intervalEnded. This relies on the event loop of the thread that called start().
 */
#include "platform/FolderWatcher.h"

#include "platform/FileSystem.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t watchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF |
                                   IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Events after which the entries' own events no longer tell the whole story.
constexpr uint32_t anyEntry =
    IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

} // namespace

FolderWatcher::FolderWatcher(QString path)
    : m_path(std::move(path)) {}

FolderWatcher::~FolderWatcher() {
    // The notifier goes first, so that it does not watch a descriptor that is already closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatcher::start(QString* error) {
    if (m_fd >= 0)
        return true;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("inotify_init1: ") + FileSystem::errorText(errno);
        return false;
    }
    if (::inotify_add_watch(fd, QFile::encodeName(m_path).constData(), watchedEvents) < 0) {
        if (error)
            *error = QStringLiteral("inotify_add_watch: ") + FileSystem::errorText(errno);
        ::close(fd);
        return false;
    }
    // Set only once the watch exists, so a failed start leaves the watcher unstarted and start()
    // can be called again.
    m_fd = fd;
    m_interval = std::make_unique<QTimer>();
    m_interval->setSingleShot(true);
    m_interval->setInterval(latency);
    QObject::connect(m_interval.get(), &QTimer::timeout, m_interval.get(),
                     [this] { intervalEnded(); });
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    return true;
}

bool FolderWatcher::isQuiet() const {
    // Quiet means nothing is waiting and the last interval has run out, so the next change would
    // be reported at once.
    return !m_hasPending && !(m_interval && m_interval->isActive());
}

void FolderWatcher::collect(QByteArrayView events, Batch& batch) {
    qsizetype offset = 0;
    while (offset + qsizetype(sizeof(inotify_event)) <= events.size()) {
        inotify_event event;
        // Copied out because the view's bytes need not be aligned for the struct.
        std::memcpy(&event, events.data() + offset, sizeof event);
        const qsizetype nameOffset = offset + qsizetype(sizeof event);
        if (nameOffset + qsizetype(event.len) > events.size())
            break;
        if (event.mask & anyEntry)
            batch.everything = true;
        if (event.len > 0) {
            const char* name = events.data() + nameOffset;
            // The kernel pads names with null bytes and event.len counts the padding, so strnlen
            // finds the real end.
            const QString decoded =
                QFile::decodeName(QByteArray(name, qsizetype(strnlen(name, event.len))));
            if (!decoded.isEmpty() && !batch.names.contains(decoded))
                batch.names.append(decoded);
        }
        offset = nameOffset + qsizetype(event.len);
    }
}

void FolderWatcher::readEvents() {
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        collect(QByteArrayView(buffer, n), m_pending);
        any = true;
    }
    if (!any)
        return;
    // Set before report(), which clears it. Nothing may follow that call, since the callback may
    // have destroyed this object.
    m_hasPending = true;
    if (!m_interval->isActive())
        report();
}

void FolderWatcher::intervalEnded() {
    if (m_hasPending)
        report();
}

void FolderWatcher::report() {
    // Pending state is emptied and the timer restarted before the callback runs, so events
    // arriving from then on belong to the next batch.
    Batch batch = std::exchange(m_pending, Batch{});
    m_hasPending = false;
    m_interval->start();
    if (onBatch)
        onBatch(batch); // last: the callback may destroy this watcher
}
