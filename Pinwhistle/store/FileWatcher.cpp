/*
 * Wraps a FolderWatcher and passes its batches on to onChange; an empty m_stream means that
 * nothing is being watched.
 */
#include "store/FileWatcher.h"

#include "platform/FolderWatcher.h"
#include "store/DiagnosticLog.h"

FileWatcher::FileWatcher(QString path)
    : m_path(std::move(path)) {}

// Defined here because unique_ptr needs the complete FolderWatcher type to delete it.
FileWatcher::~FileWatcher() = default;

void FileWatcher::start() {
    if (m_stream)
        return;
    auto stream = std::make_unique<FolderWatcher>(m_path);
    stream->onBatch = [this](const FolderWatcher::Batch& batch) {
        if (onChange)
            onChange(batch.everything);
    };
    QString error;
    if (!stream->start(&error)) {
        DiagnosticLog::shared().append(
            QStringLiteral("FileWatcher: inotify watch failed for %1 (%2)").arg(m_path, error),
            QStringLiteral("vault"));
        return;
    }
    // Kept only after a successful start, so a later start() can try again.
    m_stream = std::move(stream);
}

bool FileWatcher::isWatching() const {
    return m_stream && m_stream->isWatching();
}

bool FileWatcher::isQuiet() const {
    return !m_stream || m_stream->isQuiet();
}
