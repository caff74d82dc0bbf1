/*
 * Keeps an in-memory list of notes in step with a folder of note files. Reading goes from
 * setupVault through readVault to apply; later file events go through reloadFromWatcher, which
 * reads on a one-thread pool and posts its outcome to finishReload. Writing goes through save,
 * which holds a folder lock and first merges an edit it finds on disk. Two members tie these paths
 * together: m_ledger remembers file stamps, so that own writes are told from foreign ones, and
 * m_reloadGeneration rises when a save or a newer read starts to matter, so that an older read is
 * dropped.
 */
#include "store/VaultManager.h"

#include "platform/AtomicFile.h"
#include "platform/FileReveal.h"
#include "platform/Trash.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/FileWatcher.h"
#include "store/FrontMatter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

using FileRead = VaultManager::NoteFileRead;

void log(const QString& message) {
    DiagnosticLog::shared().append(message, QStringLiteral("vault"));
}

bool isPlaceholderName(const QString& name) {
    return !name.startsWith(u'.') && name.endsWith(QLatin1String(".md.icloud"));
}

// The sort is stable, so notes with the same date keep the order they had before.
void sortNewestFirst(QList<Note>& notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return a.modifiedAt > b.modifiedAt; });
}

// Runs `work(i)` for every i below `count` on every core. Parsing a note costs a few times
// what reading it does, and spreads evenly over threads.
template<typename Work> void forEachIndex(std::size_t count, const Work& work) {
    // Work is handed out in chunks of 32, and no more threads are used than there are chunks. 100
    // notes give (100 + 31) / 32 = 4 chunks, so at most 4 threads; 20 notes give 1 and run on the
    // calling thread alone; 0 notes give 0 and do nothing.
    constexpr std::size_t chunk = 32;
    constexpr std::size_t maxThreads = 16;
    // hardware_concurrency may return 0 when the number of cores is unknown, hence the lower bound
    // of 1.
    const std::size_t threads =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), maxThreads,
                               (count + chunk - 1) / chunk});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // The shared counter gives every chunk to exactly one thread. With 70 notes the chunks begin
    // at 0, 32 and 64, the last one is cut to end at 70, and a thread that draws 96 or more stops.
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t begin; (begin = next.fetch_add(chunk)) < count;) {
            const std::size_t end = std::min(count, begin + chunk);
            for (std::size_t i = begin; i < end; ++i)
                work(i);
        }
    };
    // Declared after `next` and `run`, which the threads use by reference: the jthreads join when
    // this vector is destroyed, and that happens before the other two go. It also means that all
    // work is done when the function returns.
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    // The calling thread takes chunks too, which is why one helper fewer than `threads` is
    // started.
    run();
}

} // namespace

VaultManager::VaultManager(bool configuringVault, QObject* parent)
    : QObject(parent) {
    // One thread means background reads run one after another, so two reads of the folder do not
    // overlap on the pool.
    m_ioQueue.setMaxThreadCount(1);
    m_ioQueue.setObjectName(QStringLiteral("com.pinwhistle.vault-io"));
    if (configuringVault)
        setupVault();
}

VaultManager::~VaultManager() {
    // The watcher goes first because its callback uses this object and could start another read.
    // Only then does waiting for the queue leave nothing behind that still refers to the object.
    m_fileWatcher.reset();
    // A read under way posts its result to this object; the post is discarded with it.
    m_ioQueue.waitForDone();
}

// ---- Choosing and loading the folder ----

void VaultManager::setupVault() {
    const QString configured = AppSettings::vaultPath();
    QString folder;
    // The configured path counts only when it is a directory right now; otherwise the default
    // folder inside Documents is used for this run.
    if (!configured.isEmpty() && FileSystem::status(configured).kind == FileKind::directory) {
        folder = QDir::cleanPath(QFileInfo(configured).absoluteFilePath());
    } else {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) {
            log(QStringLiteral("Could not access Documents directory"));
            return;
        }
        folder = QDir::cleanPath(documents + u'/' + defaultVaultName);
        // The fallback is written to the settings only when no path was set. A configured path
        // that cannot be used at the moment, such as one on a drive not mounted, must not be
        // replaced by it.
        if (configured.isEmpty()) {
            AppSettings::setValue(SettingsKey::vaultPath, folder);
        } else if (FileSystem::itemExists(configured)) {
            // Kept, like a missing folder, so that the next launch tries it again.
            log(QStringLiteral("Configured vault path '%1' is not a folder, using fallback '%2'")
                    .arg(configured, folder));
        } else {
            log(QStringLiteral("Configured vault path '%1' is missing, using fallback '%2'")
                    .arg(configured, folder));
        }
    }
    // A failure shows in the load that follows ("Error loading notes").
    if (!FileSystem::itemExists(folder))
        QDir().mkpath(folder);
    // The vault has to be set before the two calls below, which both return at once without one.
    setCurrentVault(Vault::forFolder(folder));
    loadNotes();
    startFileWatcher();
}

void VaultManager::loadNotes() {
    if (!m_currentVault)
        return;
    // Makes any background read still under way stale, so its older result cannot replace what is
    // loaded here.
    ++m_reloadGeneration;
    setIsLoading(true);
    const QList<Note> previous = m_notes;
    // Reads on the calling thread, unlike a reload from the watcher, and passes false so that the
    // notes of a plain load are not announced as outside edits.
    apply(readVault(m_currentVault->path), previous, false);
}

// Returns nothing only when the folder itself cannot be listed. A single file that cannot be read
// or decoded is logged and left out of the notes, and the rest still load. It runs on the pool
// thread as well as on the caller's, so it must work from `folder` alone and not use the store's
// members.
std::optional<VaultManager::ReadResult> VaultManager::readVault(const QString& folder) {
    const FileSystem::Listing listing = FileSystem::listFolder(folder);
    if (!listing.result.ok) {
        log(QStringLiteral("Error loading notes: ") + listing.result.error);
        return std::nullopt;
    }
    AtomicFile::removeLeftovers(folder, listing.names);
    ReadResult result;
    std::vector<QString> names;
    for (const QString& name : listing.names) {
        if (isPlaceholderName(name))
            ++result.pendingCount;
        else if (VaultManager::isNoteFilename(name))
            names.push_back(name);
    }
    // Nothing here downloads cloud files: placeholders are only counted.
    if (result.pendingCount > 0)
        log(QStringLiteral("iCloud: %1 note(s) not downloaded yet — requested download, will "
                           "appear once materialised")
                .arg(result.pendingCount));

    // One slot per name, made before the threads start: each index writes its own element, so no
    // lock is needed, and the results stay in the order of `names`.
    std::vector<FileRead> reads(names.size());
    const FileSystem::Folder opened(folder);
    forEachIndex(names.size(), [&](std::size_t i) { reads[i] = readNoteFile(opened, names[i]); });

    result.notes.reserve(qsizetype(names.size()));
    result.dates.reserve(qsizetype(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        FileRead& read = reads[i];
        // Entered for every outcome, not just for notes. diskSnapshot also lists each entry with a
        // note's name, and the two tables are compared whole; a missing entry would make every
        // file event look like a change.
        result.dates.insert(names[i], read.stamp);
        switch (read.outcome) {
        case FileRead::Outcome::note:
            if (!read.parsed->extraLines.isEmpty())
                result.extras.insert(names[i], read.parsed->extraLines);
            result.notes.append(std::move(read.parsed->note));
            break;
        case FileRead::Outcome::undecodable:
            // The stamp is kept with the name so that mergeUnseenExternalEdit can refuse to save
            // over this very version, yet read the file again once it has changed.
            result.undecodable.insert(names[i], read.stamp);
            log(QStringLiteral("Unreadable note (not an iCloud placeholder): ") + names[i]);
            break;
        case FileRead::Outcome::unreadable:
            log(QStringLiteral("Unreadable note (not an iCloud placeholder): ") + names[i]);
            break;
        case FileRead::Outcome::folder:
            break; // a folder named like a note is no note
        }
    }
    sortNewestFirst(result.notes);
    return result;
}

// Collects names and stamps without reading any contents, which makes it a cheap test for whether
// a full read is needed. When the folder cannot be listed the table is empty; that differs from a
// ledger with entries, so the read that follows meets the error and logs it.
QHash<QString, FileStamp> VaultManager::diskSnapshot(const QString& folder) {
    QHash<QString, FileStamp> dates;
    const FileSystem::Listing listing = FileSystem::listFolder(folder);
    if (!listing.result.ok)
        return dates;
    // Every save is followed by a file event, so a writer killed before its rename leaves its
    // temporary file only until the next change in the folder.
    AtomicFile::removeLeftovers(folder, listing.names);
    const FileSystem::Folder opened(folder);
    dates.reserve(qsizetype(listing.names.size()));
    for (const QString& name : listing.names) {
        if (VaultManager::isNoteFilename(name))
            dates.insert(name, opened.status(name).stamp);
    }
    return dates;
}

// Puts the result of one read into the store. Runs on the object's own thread, called directly by
// loadNotes or by way of finishReload.
void VaultManager::apply(std::optional<ReadResult> result, const QList<Note>& previous,
                         bool announcingExternalChanges,
                         std::optional<VaultSync::ExternalChanges> precomputed) {
    // After a failed read the old notes, ledger and extra lines all stay; an unreachable folder
    // must not look like an empty one.
    if (!result) {
        setIsLoading(false);
        return;
    }
    // Notes, extra lines, stamps and undecodable files come from the same read and are replaced
    // together. A ledger newer than the notes would hide an outside edit from the next save.
    setNotes(std::move(result->notes));
    setPendingICloudCount(result->pendingCount);
    m_frontMatterExtras = std::move(result->extras);
    m_ledger.known = std::move(result->dates);
    m_undecodable = std::move(result->undecodable);
    if (announcingExternalChanges) {
        // The background read has already worked out the differences on its own thread; they are
        // computed here only when none were handed over.
        const VaultSync::ExternalChanges changes =
            precomputed ? std::move(*precomputed) : VaultSync::externalChanges(previous, m_notes);
        if (!changes.isEmpty()) {
            log(QStringLiteral("External vault change: %1 modified, %2 removed, %3 added")
                    .arg(changes.modified.size())
                    .arg(changes.removed.size())
                    .arg(changes.added.size()));
            NotificationCenter::defaultCenter().post(externalChangesNotification, QString(),
                                                     VaultSync::userInfo(changes));
        }
    }
    setIsLoading(false);
}

// ---- Watching ----

void VaultManager::startFileWatcher() {
    if (!m_currentVault)
        return;
    // The callback is set before start so that no early event finds it empty. Assigning the
    // pointer also destroys a watcher left from before.
    m_fileWatcher = std::make_unique<FileWatcher>(m_currentVault->path);
    m_fileWatcher->onChange = [this](bool everyFileMayHaveChanged) {
        reloadFromWatcher(everyFileMayHaveChanged);
    };
    m_fileWatcher->start();
}

// Starts a background check of the folder and returns at once. Nothing in the list changes until
// finishReload runs.
void VaultManager::reloadFromWatcher(bool everyFileMayHaveChanged) {
    if (!m_currentVault)
        return;
    const QString folder = m_currentVault->path;
    const QHash<QString, FileStamp> known = m_ledger.known;
    const QList<Note> previous = m_notes;
    // Placeholders have no entry in the ledger, so comparing stamps says nothing about them. While
    // some are pending the folder is read on every event, which also refreshes their count.
    const int pending = m_pendingICloudCount;
    // Each reload takes a number of its own. If this one gets 7 and a save then raises the counter
    // to 8, finishReload sees 7 against 8 and does not apply the read.
    const quint64 generation = ++m_reloadGeneration;
    ++m_reloadsInFlight;
    setIsLoading(true);

    // The read works on copies and never touches the store; its result comes back by value.
    m_ioQueue.start([this, folder, known, previous, pending, everyFileMayHaveChanged, generation] {
        ReloadOutcome outcome;
        outcome.forced = everyFileMayHaveChanged;
        // Our own writes are in the ledger, so their events end here without a read.
        if (pending > 0 || everyFileMayHaveChanged || diskSnapshot(folder) != known) {
            outcome.didRead = true;
            outcome.result = readVault(folder);
            if (outcome.result)
                outcome.changes = VaultSync::externalChanges(previous, outcome.result->notes);
        }
        // The queued call moves the outcome to the thread of this object, so members are changed
        // there and not on the pool thread.
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome, previous] { finishReload(generation, outcome, previous); },
            Qt::QueuedConnection);
    });
}

// Applies a reload's outcome if nothing has overtaken it. Every started reload ends here once,
// which keeps m_reloadsInFlight balanced.
void VaultManager::finishReload(quint64 generation, ReloadOutcome outcome,
                                const QList<Note>& previous) {
    --m_reloadsInFlight;
    if (outcome.didRead)
        ++m_backgroundReadCount;
    if (generation != m_reloadGeneration) {
        // Stale: the list changed in memory after this read began. What the read saw on disk
        // must not wait for some later file event, and loading must end.
        if (m_reloadsInFlight == 0) {
            // `forced` is passed on because stamps equal to the ledger would otherwise let the new
            // reload end without reading.
            if (outcome.didRead)
                reloadFromWatcher(outcome.forced);
            else
                setIsLoading(false);
        }
        return;
    }
    // When the snapshot matched the ledger no read was made and the result is empty; apply then
    // does no more than end the loading state.
    apply(std::move(outcome.result), previous, true, std::move(outcome.changes));
}

// Notes the stamp of a file the store has just written or restored, so that the file event it
// causes compares equal and no outside change is reported.
void VaultManager::recordOwnWrite(const QString& filename, const FileStamp& stamp) {
    if (!m_currentVault)
        return;
    m_ledger.known.insert(filename, stamp);
}

// ---- Saving ----

QString VaultManager::pathOf(const QString& filename) const {
    // Reads the vault without a check: callers must have made sure that one is set. The same holds
    // for isTaken.
    return m_currentVault->path + u'/' + filename;
}

VaultManager::IsTaken VaultManager::isTaken() const {
    return takenIn(m_currentVault->path);
}

// Compares paths as text after cleaning away "." and "..", against the folder both as stored and
// with symbolic links resolved, since the same place can be spelled either way.
bool VaultManager::isInsideVault(const QString& path) const {
    if (!m_currentVault)
        return false;
    const QString target = QDir::cleanPath(path);
    const QString stored = m_currentVault->path;
    const QString standardised = QDir::cleanPath(stored);
    const QStringList roots = {stored, standardised, QFileInfo(stored).canonicalFilePath(),
                               QFileInfo(standardised).canonicalFilePath()};
    for (const QString& root : roots) {
        // canonicalFilePath is empty for a folder that does not exist. Used as a root it would
        // give the prefix "/" and let every absolute path through.
        if (root.isEmpty())
            continue;
        // The closing slash keeps a sibling out: "/home/Notes2/a.md" starts with "/home/Notes" but
        // not with "/home/Notes/".
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if (target == root || target.startsWith(prefix))
            return true;
    }
    return false;
}

// Posts a notification besides the log entry, with the filename as its object, so that the
// interface can tell the user the text is not on disk.
void VaultManager::saveFailed(const QString& filename, const QString& message) {
    log(QStringLiteral("Save FAILED for %1: %2").arg(filename, message));
    NotificationCenter::defaultCenter().post(saveFailedNotification, filename,
                                             {{QStringLiteral("message"), message}});
}

bool VaultManager::saveNote(const Note& note) {
    return save(note, SaveOptions{}) == SaveOutcome::saved;
}

// Gets unsaved text onto disk. It tries the older file first, if one is named, and when that save
// does not succeed it still writes a new file. The caller must go on with the returned note, whose
// filename may differ from the one passed in.
std::optional<Note> VaultManager::rescueNote(const Note& note,
                                             const std::optional<QString>& olderVersion) {
    if (!m_currentVault)
        return std::nullopt;
    if (olderVersion) {
        const Note over = note.with(*olderVersion);
        if (save(over, SaveOptions{}) == SaveOutcome::saved) {
            log(QStringLiteral("Unsaved %1 written over its older version %2")
                    .arg(note.filename, *olderVersion));
            return over;
        }
    }
    // Only the last suffix is dropped: "plan.v2.md" gives "plan.v2".
    const QString stem = QFileInfo(note.filename).completeBaseName();
    const std::optional<Note> written = createUnderFreeName([&] {
        const IsTaken taken = isTaken();
        return note.with(taken(note.filename) ? newNoteFilename(stem, taken).filename
                                              : note.filename);
    });
    if (written)
        log(QStringLiteral("Unsaved %1 written as %2").arg(note.filename, written->filename));
    return written;
}

// Calls `candidate` afresh on every attempt, so it must look for a free name each time; a fixed
// name would fail the same way 100 times. Only a taken name is worth another try, so a refusal or
// a write error ends the loop.
std::optional<Note> VaultManager::createUnderFreeName(const std::function<Note()>& candidate) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Note note = candidate();
        switch (save(note, {.placement = Placement::createNew})) {
        case SaveOutcome::saved:
            return note;
        case SaveOutcome::nameTaken:
            continue; // a file took the name after it was chosen
        case SaveOutcome::refused:
        case SaveOutcome::failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The one path by which a live note reaches its file. The order matters: check the name, take the
// lock, merge what is on disk, keep a conflicting version aside, write, and only then update the
// ledger and the list. A failed write therefore leaves the note's list entry and stamp as they
// were.
VaultManager::SaveOutcome VaultManager::save(const Note& note, const SaveOptions& options) {
    if (!m_currentVault)
        return SaveOutcome::refused;
    const QString& name = note.filename;
    const QString path = pathOf(name);
    // Only a plain name directly in the folder: no "..", no sub-folder, no empty name.
    if (!AtomicFile::isPlainName(name) || !isInsideVault(path)) {
        log(QStringLiteral("REFUSED to save %1: resolved outside vault (%2)").arg(name, path));
        return SaveOutcome::refused;
    }
    // The command line's writers hold the same lock: the version merged below stays the one on
    // disk until this write has replaced it.
    const FileSystem::FolderLock lock(m_currentVault->path);
    // A busy lock fails the save with a notice instead of writing without it. Once held, it lasts
    // until the function returns and so covers every attempt, as well as the copy made by
    // keepConflictingDiskVersion.
    if (lock.isBusy()) {
        saveFailed(name, QStringLiteral("the vault is busy: another Pinwhistle writer has held it "
                                        "for more than %1 ms")
                             .arg(FileSystem::FolderLock::defaultBound.count()));
        return SaveOutcome::failed;
    }

    // A program that ignores the lock may still write the file while this save writes it; the
    // save then merges that version too and writes again.
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        UnseenEdit unseen;
        // A new file has no earlier version to merge, so `unseen` keeps its defaults when
        // creating.
        if (options.placement == Placement::replaceExisting)
            unseen = mergeUnseenExternalEdit(note, path, options.lastSaved);
        if (unseen.kind == UnseenEdit::Kind::undecodable) {
            saveFailed(
                name,
                QStringLiteral("%1 on disk is not UTF-8 text; it was left unchanged").arg(name));
            return SaveOutcome::failed;
        }
        const bool merged = unseen.kind == UnseenEdit::Kind::merged;
        Note toWrite = merged ? unseen.modified.fresh : note;
        // Applied after the merge, so the title given in a rename wins over one found on disk.
        if (options.keptTitle)
            toWrite.title = *options.keptTitle;
        // The disk version must be stored under another name before the write below replaces it.
        // If that fails the save stops, and the file on disk stays as it is.
        if (unseen.conflictingDisk && !keepConflictingDiskVersion(toWrite, *unseen.conflictingDisk))
            return SaveOutcome::failed;

        const bool creating = options.placement == Placement::createNew;
        // The extra lines are looked up after the merge, which may have just refreshed them from
        // disk. When replacing, the stamp of the version seen goes along, so the write can report
        // that the file changed in the meantime.
        const AtomicFile::WriteResult written = writeNoteFile(
            m_currentVault->path, toWrite, m_frontMatterExtras.value(name),
            creating ? AtomicFile::Placement::createNew : AtomicFile::Placement::replaceExisting,
            creating ? std::nullopt : std::optional<FileStamp>(unseen.diskStamp));
        // Goes back to merge the newer version. On the fifth attempt there is no further round,
        // and the result is judged as it stands.
        if (written.changedMeanwhile && attempt < attempts)
            continue;
        if (!written.result.ok) {
            // With createNew an existing file is no failure to report: the caller picks another
            // name and tries again.
            if (creating && written.result.errorCode == EEXIST)
                return SaveOutcome::nameTaken;
            saveFailed(name, written.result.error);
            return SaveOutcome::failed;
        }

        recordOwnWrite(name, written.stamp);
        m_undecodable.remove(name);
        const auto found = std::find_if(m_notes.begin(), m_notes.end(),
                                        [&](const Note& n) { return n.filename == name; });
        // A known note is replaced in place and keeps its position; an identical one raises no
        // signal.
        if (found != m_notes.end()) {
            if (!sameInEveryField(*found, toWrite)) {
                *found = toWrite;
                emit notesChanged();
            }
        } else {
            m_notes.prepend(toWrite);
            log(QStringLiteral("Save added %1 to the note list (new note, or one a reload had "
                               "dropped)")
                    .arg(name));
            emit notesChanged();
        }
        // A background read begun before this write may hold the old text. Raising the counter
        // makes finishReload discard it and read again.
        ++m_reloadGeneration;

        if (merged) {
            log(QStringLiteral("%1 changed on disk before a save; merged instead of overwritten")
                    .arg(name));
            // Open editors still show the text from before the merge and must be told. `fresh` is
            // set to what was really written, since a kept title may differ from the merged one.
            VaultSync::ModifiedNote modified = unseen.modified;
            modified.fresh = toWrite;
            NotificationCenter::defaultCenter().post(externalChangesNotification, QString(),
                                                     VaultSync::userInfo({{modified}, {}, {}}));
        }
        return SaveOutcome::saved;
    }
}

// Finds out whether the file on disk differs from what the store last read or wrote and, if so,
// merges it with the live note. It does not write the note itself, but it does update the stored
// extra lines. The stamp it returns names the version the merge was based on.
VaultManager::UnseenEdit
VaultManager::mergeUnseenExternalEdit(const Note& live, const QString& path,
                                      const std::optional<Note>& lastSavedOverride) {
    UnseenEdit out;
    const QString& name = live.filename;
    const FileStatus status = FileSystem::status(path);
    out.diskStamp = status.stamp;
    if (status.kind != FileKind::regular)
        return out; // nothing there to merge (or the write will say what is wrong)
    const auto undecodable = m_undecodable.constFind(name);
    // The stamps must agree: a file that has changed since it was found undecodable may be text
    // now and is read again below.
    if (undecodable != m_undecodable.cend() && *undecodable == status.stamp) {
        out.kind = UnseenEdit::Kind::undecodable;
        return out;
    }
    const auto known = m_ledger.known.constFind(name);
    if (known != m_ledger.known.cend() && *known == status.stamp)
        return out; // still the file the store last read or wrote

    // The file changed, or the store never saw it: read it, if only to be sure it is text.
    NoteFileRead read = readNoteFile(path);
    if (read.outcome == NoteFileRead::Outcome::undecodable) {
        out.kind = UnseenEdit::Kind::undecodable;
        return out;
    }
    if (read.outcome != NoteFileRead::Outcome::note)
        return out;
    // The file may have changed between the status call and the read, so the stamp of the contents
    // actually read takes over.
    out.diskStamp = read.stamp;
    // The common base of the three-way merge: the override if given, otherwise the list entry,
    // which holds the version last loaded or saved.
    std::optional<Note> lastSaved = lastSavedOverride;
    if (!lastSaved) {
        const auto found = std::find_if(m_notes.cbegin(), m_notes.cend(),
                                        [&](const Note& n) { return n.filename == name; });
        if (found != m_notes.cend())
            lastSaved = *found;
    }
    // Without a base or a ledger entry there is no telling which side changed what, so no merge
    // takes place and the live note is written as it is.
    if (!lastSaved || known == m_ledger.known.cend())
        return out;

    ParsedNote disk = std::move(*read.parsed);
    // The save writes back the extra lines now on disk.
    if (disk.extraLines.isEmpty())
        m_frontMatterExtras.remove(name);
    else
        m_frontMatterExtras.insert(name, disk.extraLines);

    const Note merged = VaultSync::mergeForSave(live, *lastSaved, disk.note);
    // `previous` takes over the merged open state, so the reported change does not include opening
    // or closing the window.
    Note previous = *lastSaved;
    previous.isOpen = merged.isOpen;
    out.kind = UnseenEdit::Kind::merged;
    out.modified = {merged, previous};
    // Moved out last, because the merge and the conflict test above still read disk.note.
    if (VaultSync::bodiesConflict(live, *lastSaved, disk.note))
        out.conflictingDisk = std::move(disk);
    return out;
}

// Saves the listed version of a note as a separate conflict copy. It works from the list without
// reading the file again, and takes the folder lock itself because keepConflictingDiskVersion
// relies on its caller for that.
bool VaultManager::keepDiskVersionAside(const QString& filename) {
    if (!m_currentVault)
        return false;
    const auto found = std::find_if(m_notes.cbegin(), m_notes.cend(),
                                    [&](const Note& n) { return n.filename == filename; });
    if (found == m_notes.cend())
        return false;
    // A copy, because keepConflictingDiskVersion prepends to m_notes, which would leave an
    // iterator or reference into the list dangling.
    const Note disk = *found;
    const FileSystem::FolderLock lock(m_currentVault->path);
    if (lock.isBusy()) {
        saveFailed(filename, QStringLiteral("the vault is busy: another Pinwhistle writer has "
                                            "held it for more than %1 ms")
                                 .arg(FileSystem::FolderLock::defaultBound.count()));
        return false;
    }
    return keepConflictingDiskVersion(disk, ParsedNote{disk, m_frontMatterExtras.value(filename)});
}

// Writes `disk` as a new note beside the one being saved; `written` gives only the title and the
// name used in messages. The caller must hold the folder lock.
bool VaultManager::keepConflictingDiskVersion(const Note& written, const ParsedNote& disk) {
    const QString title =
        QStringLiteral("%1 (conflict %2)")
            .arg(written.title,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm")));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The time in the title goes down to the minute only, so a second conflict in the same
        // minute can lead to the same title. The name is therefore checked against the folder on
        // each attempt.
        const NewNoteName name = newNoteFilename(title, isTaken());
        Note copy = disk.note;
        copy.filename = name.filename;
        copy.title = name.title;
        copy.isOpen = false;
        copy.modifiedAt = QDateTime::currentDateTimeUtc();
        const AtomicFile::WriteResult kept = writeNoteFile(
            m_currentVault->path, copy, disk.extraLines, AtomicFile::Placement::createNew);
        if (!kept.result.ok && kept.result.errorCode == EEXIST)
            continue; // the name was taken meanwhile
        if (!kept.result.ok) {
            saveFailed(written.filename,
                       QStringLiteral("the version on disk could not be kept aside: ") +
                           kept.result.error);
            return false;
        }
        // Ledger, extra lines and list are all updated here, so the watcher does not report the
        // copy as a note added from outside.
        recordOwnWrite(copy.filename, kept.stamp);
        if (!disk.extraLines.isEmpty())
            m_frontMatterExtras.insert(copy.filename, disk.extraLines);
        m_notes.prepend(copy);
        emit notesChanged();
        log(QStringLiteral("%1 was edited here and on disk; saved this version and kept the one "
                           "from disk in %2")
                .arg(written.filename, copy.filename));
        return true;
    }
    saveFailed(written.filename, QStringLiteral("no free name to keep the version on disk aside"));
    return false;
}

// ---- Creating, copying, renaming ----

std::optional<Note> VaultManager::createNote(const QString& title, const QString& content,
                                             std::optional<NoteColor> color) {
    return makeNote(title, content, color);
}

// The colour is the one passed in, else the one from the settings, else yellow when the stored
// name is not a known colour.
std::optional<Note> VaultManager::makeNote(const QString& title, const QString& content,
                                           std::optional<NoteColor> color) {
    if (!m_currentVault)
        return std::nullopt;
    const NoteColor noteColor = color ? *color
                                      : NoteColor::fromRawValue(AppSettings::defaultNoteColorName())
                                            .value_or(NoteColor::yellow);
    // The name is chosen anew on each attempt, and the title with it. Empty content becomes a
    // heading: a note titled "Plan" starts as "# Plan" and a line break.
    const std::optional<Note> created = createUnderFreeName([&] {
        const NewNoteName name = newNoteFilename(title, isTaken());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return Note::make({
            .filename = name.filename,
            .title = name.title,
            .content = content.isEmpty() ? QStringLiteral("# ") + name.title + u'\n' : content,
            .createdAt = now,
            .modifiedAt = now,
            .isPinned = false,
            .isOpen = false,
            .isCollapsed = false,
            .color = noteColor,
            .opacity = AppSettings::defaultNoteOpacity(),
            .showOnAllSpaces = false,
        });
    });
    if (created)
        ++m_reloadGeneration;
    return created;
}

std::optional<Note> VaultManager::duplicateNote(const Note& source) {
    if (!m_currentVault)
        return std::nullopt;
    // Fetched once before the loop, since each attempt may use another filename for the copy.
    const std::optional<QStringList> extras =
        m_frontMatterExtras.contains(source.filename)
            ? std::optional<QStringList>(m_frontMatterExtras.value(source.filename))
            : std::nullopt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString filename = copyFilename(source.title, isTaken());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The copy is shifted by 24 both ways so that it does not cover its source: (100, 300)
        // becomes (124, 276). A source without a position gives a copy without one.
        std::optional<NotePoint> position;
        if (source.position)
            position = NotePoint{source.position->x + 24, source.position->y - 24};
        const Note copy = Note::make({
            .filename = filename,
            .title = source.title,
            .content = source.content,
            .createdAt = now,
            .modifiedAt = now,
            .tags = source.tags,
            .position = position,
            .size = source.size,
            .isPinned = source.isPinned,
            .isOpen = true,
            .isCollapsed = false,
            .color = source.color,
            .opacity = source.opacity,
            .showOnAllSpaces = source.showOnAllSpaces,
        });
        // Must come before the save, which looks up the extra lines by filename as it writes. If
        // the save does not succeed, the entry is taken out again below.
        if (extras)
            m_frontMatterExtras.insert(filename, *extras);
        const SaveOutcome outcome = save(copy, {.placement = Placement::createNew});
        if (outcome == SaveOutcome::saved) {
            ++m_reloadGeneration;
            return copy;
        }
        m_frontMatterExtras.remove(filename);
        if (outcome != SaveOutcome::nameTaken)
            return std::nullopt;
    }
    return std::nullopt;
}

// Moves the file first, then changes the tables in memory, then saves the new title into the moved
// file. Until the move has succeeded nothing in memory is touched, so an early return leaves the
// note as it was.
std::optional<Note> VaultManager::renameNote(const Note& note, const QString& newTitle) {
    if (!m_currentVault)
        return std::nullopt;
    const std::optional<QString> newName = renameFilename(note.filename, newTitle, isTaken());
    if (!newName)
        return std::nullopt;
    const QString oldName = note.filename;
    // Does not replace an existing file, which covers a name taken after renameFilename chose it.
    const FileResult moved = FileSystem::moveNoReplace(pathOf(oldName), pathOf(*newName));
    if (!moved.ok) {
        log(QStringLiteral("Error renaming %1: %2").arg(oldName, moved.error));
        return std::nullopt;
    }
    // A move keeps the file's date, so the entry stays true under the new name; the save below
    // then still notices an edit made on disk before the rename.
    if (const auto stamp = m_ledger.known.constFind(oldName); stamp != m_ledger.known.cend()) {
        const FileStamp kept = *stamp;
        m_ledger.known.remove(oldName);
        m_ledger.known.insert(*newName, kept);
    }
    if (m_frontMatterExtras.contains(oldName))
        m_frontMatterExtras.insert(*newName, m_frontMatterExtras.take(oldName));
    // Remembers the listed version under the new name but with its old title. The loop removes
    // every entry with the old name and keeps the first as this base.
    std::optional<Note> previous;
    for (auto it = m_notes.begin(); it != m_notes.end();) {
        if (it->filename == oldName) {
            if (!previous)
                previous = it->with(*newName);
            it = m_notes.erase(it);
        } else {
            ++it;
        }
    }

    Note renamed = note.with(*newName);
    renamed.title = newTitle;
    renamed.modifiedAt = QDateTime::currentDateTimeUtc();
    m_notes.prepend(renamed);
    emit notesChanged();
    // The list already holds the renamed note, so without `lastSaved` the merge would take it as
    // its own base and see no change on the live side.
    save(renamed, {.lastSaved = previous, .keptTitle = newTitle});
    ++m_reloadGeneration;
    return renamed;
}

// ---- Trash ----

void VaultManager::deleteNote(const Note& note) {
    // Moves the file to the trash and, only if that worked, forgets the note and remembers what
    // undoDelete needs.
    if (!m_currentVault)
        return;
    const QString& name = note.filename;
    const QString path = pathOf(name);
    const auto removeFromList = [&] {
        const qsizetype removed =
            m_notes.removeIf([&](const Note& n) { return n.filename == name; });
        if (removed > 0)
            emit notesChanged();
        return removed > 0;
    };
    // There is no file to trash, so just the leftovers in memory are cleared. The remembered last
    // deletion is not touched and can still be undone.
    if (!AtomicFile::isPlainName(name) || !FileSystem::itemExists(path)) {
        m_ledger.known.remove(name);
        m_frontMatterExtras.remove(name);
        if (removeFromList())
            ++m_reloadGeneration;
        return;
    }
    const Trash::MoveResult trashed = Trash::moveToTrash(path);
    if (!trashed.result.ok) {
        log(QStringLiteral("Error deleting %1: %2").arg(name, trashed.result.error));
        return;
    }
    m_ledger.known.remove(name);
    removeFromList();
    // Only one deletion is remembered; the next one replaces it.
    m_lastDeletedNote = note;
    // An empty path means the place in the trash is unknown. undoDelete then has nothing to
    // restore from and returns nothing.
    m_lastDeletedTrashPath =
        trashed.trashPath.isEmpty() ? std::nullopt : std::optional<QString>(trashed.trashPath);
    m_lastDeletedExtras = m_frontMatterExtras.contains(name)
                              ? std::optional<QStringList>(m_frontMatterExtras.take(name))
                              : std::nullopt;
    ++m_reloadGeneration;
}

// Brings back the last deleted note. When the move fails the remembered note, path and extra lines
// stay, so the undo can be tried again; after a success they are cleared and a second call does
// nothing.
std::optional<Note> VaultManager::undoDelete() {
    if (!m_lastDeletedNote || !m_lastDeletedTrashPath || !m_currentVault)
        return std::nullopt;
    const Note restored = *m_lastDeletedNote;
    const QString& name = restored.filename;
    // Taken before the move, which keeps it: what comes back is the file we trashed.
    const FileStamp stamp = FileSystem::status(*m_lastDeletedTrashPath).stamp;
    const FileResult moved = Trash::restore(*m_lastDeletedTrashPath, pathOf(name));
    if (!moved.ok) {
        log(QStringLiteral("Error restoring %1: %2").arg(name, moved.error));
        return std::nullopt;
    }
    recordOwnWrite(name, stamp);
    m_notes.prepend(restored);
    // The restored note keeps its old date, so it may belong further down than the front.
    sortNewestFirst(m_notes);
    emit notesChanged();
    if (m_lastDeletedExtras)
        m_frontMatterExtras.insert(name, *m_lastDeletedExtras);
    m_lastDeletedNote.reset();
    m_lastDeletedTrashPath.reset();
    m_lastDeletedExtras.reset();
    ++m_reloadGeneration;
    return restored;
}

void VaultManager::revealInFinder(const Note& note) {
    if (!m_currentVault)
        return;
    // The platform's file manager is used unless setFileRevealer supplied another; it is made on
    // first use.
    if (!m_revealer)
        m_revealer = std::make_unique<FileManagerRevealer>();
    m_revealer->reveal(pathOf(note.filename));
}

// Takes ownership. Passing null brings back the default at the next reveal.
void VaultManager::setFileRevealer(std::unique_ptr<FileRevealer> revealer) {
    m_revealer = std::move(revealer);
}

// ---- Published state ----

void VaultManager::setCurrentVault(std::optional<Vault> vault) {
    // Like the setters below, it returns early when nothing changes, so listeners are not made to
    // refresh for the same value.
    if (m_currentVault == vault)
        return;
    m_currentVault = std::move(vault);
    emit currentVaultChanged();
}

void VaultManager::setNotes(QList<Note> notes) {
    if (sameInEveryField(m_notes, notes))
        return;
    // The new list is stored before the signal, so a slot that reads the notes sees the new ones.
    m_notes = std::move(notes);
    emit notesChanged();
}

// A plain flag, not a count: overlapping reloads share it, and finishReload leaves it set while a
// stale one still has others in flight.
void VaultManager::setIsLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void VaultManager::setPendingICloudCount(int count) {
    if (m_pendingICloudCount == count)
        return;
    m_pendingICloudCount = count;
    emit pendingICloudCountChanged();
}
