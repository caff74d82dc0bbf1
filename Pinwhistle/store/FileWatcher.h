#pragma once

#include <QString>

#include <functional>
#include <memory>

class FolderWatcher;

// The watcher on the notes folder, owned by the VaultManager alone. Every batch of file events
// (gathered over 0.2 s) runs `onChange` on the main thread. Destroying the watcher stops it.
class FileWatcher {
public:
    explicit FileWatcher(QString path);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // The argument is true when events were lost (the kernel's queue overflowed) or the folder
    // itself changed, so that no entry can be assumed unchanged.
    std::function<void(bool everyFileMayHaveChanged)> onChange;

    // Starts watching; does nothing when already watching. A failure is logged, and external
    // edits are then noticed only when a save finds its file changed.
    void start();

    QString path() const { return m_path; }
    bool isWatching() const;
    // Nothing is waiting to be reported: every event so far has reached `onChange`.
    bool isQuiet() const;

private:
    QString m_path;
    std::unique_ptr<FolderWatcher> m_stream;
};
