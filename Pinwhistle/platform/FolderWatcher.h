#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

// Watches the entries of one folder with inotify (a rewrite in place, a rename over a name, a
// new date and a removal are all seen) and reports them in batches on the thread that made it.
// The first event after a quiet spell is reported at once; later events within `latency` of a
// report are gathered into the next report, sent when that interval ends.
class FolderWatcher {
public:
    static constexpr std::chrono::milliseconds latency{200};

    struct Batch {
        QStringList names; // entry names in the order first seen, each once
        // The kernel's event queue overflowed, or the folder itself went away: any entry may
        // have changed, and only a full look at the folder tells.
        bool everything = false;
    };

    explicit FolderWatcher(QString path);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Called with every batch; the watcher may be destroyed from inside it.
    std::function<void(const Batch&)> onBatch;

    // Starts watching; on failure returns false with the system's reason in `error`.
    bool start(QString* error = nullptr);
    bool isWatching() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // No events are waiting to be reported and the gathering interval has ended.
    bool isQuiet() const;

    // Adds the events of a buffer read from an inotify descriptor to `batch`.
    static void collect(QByteArrayView events, Batch& batch);

private:
    void readEvents();
    void intervalEnded();
    void report();

    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_interval;
    Batch m_pending;
    bool m_hasPending = false;
};
