/*
 * Finds the vault folder, lists its notes by time, works out which note a word means, and writes,
 * trashes or watches note files. A CLIVault keeps only the folder's path, so each call looks at
 * the disk afresh. Reads give a VaultEntry that carries the stamp of the file version it came
 * from; current compares that stamp with the file before the entry is used further, and write can
 * be told to replace only that version. Expected failures come back as CLIError values, or as
 * flags in Written.
 */
#include "cli/CLIVault.h"

#include "cli/NoteSearch.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Parallel.h"
#include "platform/Trash.h"
#include "store/AppSettings.h"
#include "store/FrontMatter.h"
#include "store/VaultManager.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <pwd.h>
#include <thread>

namespace {

// "~" and "~/..." become the home folder, "~user/..." that user's; anything else is unchanged.
QString expandingTilde(const QString& path) {
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // In "~user/x" the slash is at 5, so four characters from position 1 give "user". Without a
    // slash, -1 takes the whole rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const passwd* entry = ::getpwnam(QFile::encodeName(user).constData());
        // An unknown user leaves the word as typed, so it is then treated as an ordinary path.
        if (!entry || !entry->pw_dir)
            return path;
        home = QFile::decodeName(entry->pw_dir);
    }
    return slash < 0 ? home : home + path.mid(slash);
}

// A visible name whose extension is exactly "md", as the file system stores it.
bool isListedNoteName(const char* name, std::size_t length) {
    // The length test comes before the pointer arithmetic, which would otherwise start ahead of a
    // short name. "a.md" has length 4 and passes; strcmp relies on the name ending in a null byte.
    return name[0] != '.' && length > 3 && std::strcmp(name + length - 3, ".md") == 0;
}

// The error of a note word that names a file which is no readable note.
CLIError unreadable(const QString& filename, const QString& reason) {
    return CLIError::failure(
        QStringLiteral("%1 cannot be read as a note: %2").arg(filename, reason));
}

// Takes the note out of `read` by moving, so a long body is not copied. `read.parsed` must be set:
// callers check for the outcome `note` first.
VaultEntry entryOf(VaultManager::NoteFileRead&& read, const QString& path) {
    return VaultEntry{std::move(read.parsed->note), std::move(read.parsed->extraLines), path,
                      read.stamp};
}

} // namespace

CLIResult<CLIVault> CLIVault::locate(const std::optional<QString>& override) {
    QString path;
    if (override && !override->isEmpty())
        path = expandingTilde(*override);
    else
        path = AppSettings::vaultPath(); // used as stored: no "~" expansion
    if (path.isEmpty())
        return CLIError::noVault(
            QStringLiteral("no vault: pass --vault <dir> or choose one in Pinwhistle"));
    if (FileSystem::status(path).kind != FileKind::directory)
        return CLIError::noVault(QStringLiteral("vault is not a directory: ") + path);
    // Made absolute, so a later change of working directory does not move the vault, and cleaned,
    // because pathOf adds its own slash.
    return CLIVault(QDir::cleanPath(QDir(path).absolutePath()));
}

QString CLIVault::pathOf(const QString& filename) const {
    return m_directory + QLatin1Char('/') + filename;
}

std::optional<VaultEntry> CLIVault::entry(const QString& path) const {
    VaultManager::NoteFileRead read = VaultManager::readNoteFile(path, false);
    if (read.outcome != VaultManager::NoteFileRead::Outcome::note)
        return std::nullopt;
    return entryOf(std::move(read), path);
}

CLIResult<std::vector<CLIVault::Listed>> CLIVault::newestFirst() const {
    // Helper threads read the times of the names listed so far while the folder is still being
    // listed: a large folder takes the kernel milliseconds to list.
    const FileSystem::Folder folder(m_directory);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::vector<Listed>> batches;
    std::size_t nextBatch = 0;
    bool listingDone = false;
    const auto readTimes = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            // Wakes for an unclaimed batch or for the end of the listing. The end alone does not
            // stop a helper: it returns only when no batch is left to claim.
            arrived.wait(lock, [&] { return nextBatch < batches.size() || listingDone; });
            if (nextBatch == batches.size())
                return;
            std::vector<Listed>& batch = batches[nextBatch++];
            lock.unlock();
            for (Listed& listed : batch) {
                // A file that gives no modification time gets the smallest number and so lands at
                // the end of the list.
                const FileStatus status = folder.status(listed.name);
                listed.modifiedMs = status.modificationDate
                                        ? status.modificationDate->toMSecsSinceEpoch()
                                        : std::numeric_limits<qint64>::min();
            }
        }
    };
    // Declared outside the block because the result is needed after it. The block's end destroys
    // the jthreads, which joins them, so every time has been filled in before the batches are
    // merged.
    FileResult listing;
    {
        // A helper for each batch, up to one per core: a small folder starts one or none.
        std::vector<std::jthread> helpers;
        // hardware_concurrency may return 0 when the count is unknown; at least one helper must be
        // allowed, or nobody would read the times.
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        const auto batch = [&](std::vector<QByteArray>&& names) {
            std::vector<Listed> listed;
            listed.reserve(names.size());
            for (QByteArray& name : names)
                listed.push_back({std::move(name), 0});
            {
                const std::lock_guard lock(mutex);
                batches.push_back(std::move(listed));
            }
            arrived.notify_one();
            if (helpers.size() < threads)
                helpers.emplace_back(readTimes);
        };
        listing = FileSystem::listRawNames(m_directory, isListedNoteName, batch);
        {
            const std::lock_guard lock(mutex);
            // Set under the mutex, so that a helper cannot test the condition, miss this change
            // and then sleep through the notification.
            listingDone = true;
        }
        // Wakes all waiting helpers, not just one: any left asleep would keep the join at the end
        // of this block from finishing.
        arrived.notify_all();
    }
    if (!listing.ok)
        return CLIError::failure(listing.error);
    std::vector<Listed> all;
    for (std::vector<Listed>& batch : batches)
        all.insert(all.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
    // Newest first; the folder lists in no useful order, so ties go by file name. The times are
    // sorted as plain numbers, and only the names that share a time are compared.
    struct Key {
        qint64 modifiedMs;
        std::size_t index;
    };
    std::vector<Key> keys(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        keys[i] = {all[i].modifiedMs, i};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // The index only gives equal times a definite order for now; the next loop puts them in
        // name order.
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs > b.modifiedMs : a.index < b.index;
    });
    // Walks the runs of equal times. Names c, a, b with times 5, 9, 5 arrive here as a, c, b; the
    // run c, b is then sorted by name, giving a, b, c.
    for (auto begin = keys.begin(); begin != keys.end();) {
        const auto end = std::find_if(
            begin, keys.end(), [&](const Key& k) { return k.modifiedMs != begin->modifiedMs; });
        if (end - begin > 1)
            std::sort(begin, end, [&](const Key& a, const Key& b) {
                return all[a.index].name < all[b.index].name;
            });
        begin = end;
    }
    std::vector<Listed> listed;
    listed.reserve(all.size());
    // Each index occurs in exactly one key, so no element is moved from twice.
    for (const Key& key : keys)
        listed.push_back(std::move(all[key.index]));
    return listed;
}

std::optional<VaultEntry> CLIVault::entry(const FileSystem::Folder& folder,
                                          const QByteArray& name) const {
    const QString filename = QFile::decodeName(name);
    VaultManager::NoteFileRead read = VaultManager::readNoteFile(folder, filename, false);
    if (read.outcome != VaultManager::NoteFileRead::Outcome::note)
        return std::nullopt;
    return entryOf(std::move(read), pathOf(filename));
}

// Tries the word as a file name first and searches titles only when no such file exists, so an
// exact name wins over any number of titles containing it.
CLIResult<VaultEntry> CLIVault::resolve(const QString& word) const {
    // Every title contains the empty text; it must never pick a note (the verbs refuse it
    // earlier as a usage error).
    if (word.isEmpty())
        return CLIError::notFound(QStringLiteral("no note matches \"\""));
    if (!word.contains(QLatin1Char('/')) && !word.startsWith(QLatin1Char('.'))) {
        // "plan" and "plan.md" both mean plan.md. The test is case-sensitive, so "plan.MD" looks
        // for plan.MD.md.
        const QString filename =
            word.endsWith(QLatin1String(".md")) ? word : word + QLatin1String(".md");
        const QString path = pathOf(filename);
        if (FileSystem::itemExists(path)) {
            // The word names this file, whatever it holds: it never picks another note.
            VaultManager::NoteFileRead read = VaultManager::readNoteFile(path, false);
            if (read.outcome != VaultManager::NoteFileRead::Outcome::note)
                return unreadable(filename, read.reason);
            return entryOf(std::move(read), path);
        }
    }
    // Every note's title, read in parallel in file-name order; only the matching notes stay.
    FileSystem::RawListing listing = FileSystem::listRawNames(m_directory, isListedNoteName);
    if (!listing.result.ok)
        return CLIError::failure(listing.result.error);
    // Sorting first makes the index i stand for file-name order, which the matches carry along
    // with them.
    std::sort(listing.names.begin(), listing.names.end());
    const QString needle = NoteSearch::folded(word);
    const FileSystem::Folder folder(m_directory);
    std::mutex found;
    std::vector<std::pair<std::size_t, VaultEntry>> matching;
    Parallel::forEachIndex(
        listing.names.size(),
        [&](std::size_t i) {
            // Files that cannot be read as notes are passed over here; only a word naming such a
            // file directly makes it an error.
            std::optional<VaultEntry> e = entry(folder, listing.names[i]);
            if (e && NoteSearch::folded(e->note.title).contains(needle)) {
                // The lock covers just the shared list, so reading and folding still run in
                // parallel.
                const std::lock_guard lock(found);
                matching.emplace_back(i, std::move(*e));
            }
        },
        Parallel::FileTable::perThread);
    if (matching.size() == 1)
        return std::move(matching.front().second);
    if (matching.empty())
        return CLIError::notFound(QLatin1String("no note matches \"") + word + QLatin1Char('"'));
    // Threads add matches in whatever order they finish; sorting by index makes the candidate list
    // the same on each run.
    std::sort(matching.begin(), matching.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList candidates;
    // Candidates are file names without their extension, not titles: a form the file-name branch
    // above accepts, even when several notes share one title.
    for (const auto& [index, e] : matching)
        candidates.append(e.note.filename.left(e.note.filename.lastIndexOf(QLatin1Char('.'))));
    return CLIError::ambiguous(QLatin1Char('"') + word + QLatin1String("\" matches ") +
                                   QString::number(candidates.size()) + QLatin1String(" notes"),
                               candidates);
}

CLIResult<VaultEntry> CLIVault::current(VaultEntry entry, const QString& word) const {
    const FileStatus now = FileSystem::status(entry.path);
    // Both tests must hold for the entry to be handed back without reading the file again.
    if (now.kind == FileKind::regular && now.stamp == entry.stamp)
        return entry;
    // Path and file name are copied out before the entry is cleared, since the reread and its
    // error message still need them.
    const QString path = entry.path;
    const QString filename = entry.note.filename;
    entry = {}; // a large note is not held twice
    if (!now.exists())
        return CLIError::notFound(QLatin1String("no note matches \"") + word + QLatin1Char('"'));
    VaultManager::NoteFileRead read = VaultManager::readNoteFile(path, false);
    if (read.outcome != VaultManager::NoteFileRead::Outcome::note)
        return unreadable(filename, read.reason);
    return entryOf(std::move(read), path);
}

CLIResult<CLIVault::Written> CLIVault::write(const Note& note, const QStringList& extraLines,
                                             bool createNew,
                                             const std::optional<FileStamp>& expected) const {
    const AtomicFile::WriteResult written = VaultManager::writeNoteFile(
        m_directory, note, extraLines,
        createNew ? AtomicFile::Placement::createNew : AtomicFile::Placement::replaceExisting,
        expected);
    Written out{pathOf(note.filename), written.stamp, false, written.changedMeanwhile};
    // EEXIST counts as a taken name only when a new file was asked for; in a replacing write it
    // stays an ordinary failure.
    out.nameTaken = createNew && !written.result.ok && written.result.errorCode == EEXIST;
    // A taken name or a changed file is not a CLIError. The caller gets a Written and must look at
    // both flags before treating the note as written.
    if (!written.result.ok && !out.nameTaken && !out.changedMeanwhile)
        return CLIError::failure(written.result.error);
    return out;
}

// The name is free only at the moment of asking. Passing `createNew` to write catches a name taken
// since, reported as `nameTaken`.
QString CLIVault::uniqueFilename(const QString& title) const {
    // Only the name is taken from the app's rule; the title stays as the user gave it.
    return VaultManager::newNoteFilename(title, VaultManager::takenIn(m_directory)).filename;
}

CLIResult<QString> CLIVault::moveToTrash(const VaultEntry& entry) const {
    const Trash::MoveResult moved = Trash::moveToTrash(entry.path);
    if (!moved.result.ok)
        return CLIError::failure(moved.result.error);
    return moved.trashPath;
}

std::optional<QDateTime> CLIVault::modificationDate(const QString& path) {
    return FileSystem::status(path).modificationDate;
}

bool CLIVault::waitForWriteBack(const QString& path, const FileStamp& written,
                                double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the wait's length independent of changes to the system time.
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (Clock::now() >= deadline)
            return false;
        // A missing file is not yet a write-back, so the wait goes on until a file with a
        // different stamp is there.
        if (const FileStatus now = FileSystem::status(path); now.exists() && now.stamp != written)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
