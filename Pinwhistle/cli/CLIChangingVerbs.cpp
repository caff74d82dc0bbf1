#include "cli/CLIChangingVerbs.h"

#include "cli/CLICommands.h"
#include "cli/CLIConflictGuard.h"
#include "cli/CLIMain.h"
#include "cli/ReminderWhen.h"
#include "store/FrontMatter.h"
#include "store/LineBreaks.h"

#include <cerrno>

JSONValue MutationJSON::toJSON() const {
    JSONValue::Object fields;
    for (const auto& [key, value] : taken)
        fields.emplace_back(key, value);
    return JSONValue::Object{{"app", appRunning ? "running" : "not running"},
                             {"note", note.toJSON()},
                             {"settled", settled},
                             {"taken", std::move(fields)}};
}

JSONValue DeletedJSON::toJSON() const {
    JSONValue::Object record{{"deleted", deleted.toJSON()}};
    if (trashed)
        record.emplace_back("trashed", *trashed);
    return record;
}

namespace CLIMutations {

namespace {

// How long the running app gets to write back a note it shows.
constexpr double writeBackSeconds = 1.5;
// How often a change is applied again to a file that another program keeps rewriting.
constexpr int writeAttempts = 5;

const QString whenUsage =
    QStringLiteral("<when>: 2026-09-30T16:00Z, 2026-09-30T16:00, +30m, +2h, +1d, +1w");

// The error of a verb that waited in vain for the vault's lock.
std::optional<CLIError> lockFailure(const FileSystem::FolderLock& lock, const CLIContext& context) {
    if (!lock.isBusy())
        return std::nullopt; // held, or a folder the write itself will report on
    return CLIError::failure(QStringLiteral("the vault is busy: another Pinwhistle writer has held "
                                            "it for more than %1 ms; nothing was written")
                                 .arg(context.lockWait.count()));
}

bool guardGiven(const CLIArguments& arguments) {
    const std::optional<QString> stamp = arguments.value(QStringLiteral("if-unchanged"));
    return stamp && !stamp->isEmpty();
}

// A guarded change whose note another program rewrote while it was being written: the
// caller's stamp is no longer the note's, whatever its text says.
CLIError changedConflict(const CLIArguments& arguments, const VaultEntry& now,
                         const MainHeight& mainHeight) {
    const NoteJSON current(now.note, now.path, mainHeight, false);
    return CLIError::conflict(
        QStringLiteral("note changed since %1 (now %2); nothing was written")
            .arg(arguments.value(QStringLiteral("if-unchanged")).value(), current.modified),
        current);
}

// What a write leaves for the report: the note without its text, and the stamp of the file
// written.
struct Written {
    Note note;
    FileStamp stamp;
};

Written withoutText(Note note, const FileStamp& stamp) {
    note.content.clear(); // the report needs no body, and a large one is read again below
    return {std::move(note), stamp};
}

// After a successful write: the wait for the app's own write-back when it shows the note, and
// the note as its file then holds it.
MutationJSON settle(Written written, const NoteRequest& request, bool openTest,
                    const CLIVault& vault, const MainHeight& mainHeight,
                    const CLIContext& context) {
    const QString path = vault.pathOf(written.note.filename);
    MutationJSON result;
    result.appRunning = context.app.isRunning && context.app.isRunning();
    result.settled = !(result.appRunning && openTest) ||
                     CLIVault::waitForWriteBack(path, written.stamp, writeBackSeconds);
    Note final = std::move(written.note);
    final.modifiedAt = written.stamp.modificationDate();
    if (std::optional<VaultEntry> reread = vault.entry(path))
        final = std::move(reread->note);
    result.note = NoteJSON(final, path, mainHeight, false);
    result.taken = taken(request, final);
    return result;
}

// The resolved note as its file holds it once `lock` is taken, after the conflict guard has
// let it through.
CLIResult<VaultEntry> lockedAndGuarded(const FileSystem::FolderLock& lock, VaultEntry resolved,
                                       const QString& word, const CLIArguments& arguments,
                                       const CLIVault& vault, const MainHeight& mainHeight,
                                       const CLIContext& context) {
    if (std::optional<CLIError> failed = lockFailure(lock, context))
        return *failed;
    CLIResult<VaultEntry> entry = vault.current(std::move(resolved), word);
    if (!entry)
        return entry.error();
    if (std::optional<CLIError> failed = guardUnchanged(arguments, *entry, mainHeight))
        return *failed;
    return entry;
}

// The steps `set`, `remind` and `close` share: resolve the note, take the vault's lock, read
// the note as it is now, guard it, build the request, and write it onto the version on disk,
// applying it again to a version another program put there meanwhile. The lock is let go
// before the wait for the app, whose own write-back takes it.
using RequestFor = std::function<CLIResult<NoteRequest>(const Note& current)>;
using OpenTest = bool (*)(bool wasOpen, const NoteRequest& request);

CLIResult<MutationJSON> change(const CLIArguments& arguments, const CLIVault& vault,
                               const MainHeight& mainHeight, const CLIContext& context,
                               const QString& usage, const RequestFor& requestFor,
                               OpenTest openTest) {
    const CLIResult<QString> word = CLICommands::noteWord(arguments, usage);
    if (!word)
        return word.error();
    CLIResult<VaultEntry> resolved = vault.resolve(*word);
    if (!resolved)
        return resolved.error();

    std::optional<Written> written;
    NoteRequest request;
    bool wasOpen = false;
    {
        const FileSystem::FolderLock lock(vault.directory(), context.lockWait);
        CLIResult<VaultEntry> entry = lockedAndGuarded(lock, std::move(*resolved), *word, arguments,
                                                       vault, mainHeight, context);
        if (!entry)
            return entry.error();
        CLIResult<NoteRequest> built = requestFor(entry->note);
        if (!built)
            return built.error();
        request = std::move(*built);
        for (int attempt = 1;; ++attempt) {
            const FileStamp expected = entry->stamp;
            Note note = std::move(entry->note);
            wasOpen = note.isOpen;
            apply(request, note);
            const CLIResult<CLIVault::Written> replaced =
                vault.write(note, entry->extraLines, false, expected);
            if (!replaced)
                return replaced.error();
            if (!replaced->changedMeanwhile) {
                written = withoutText(std::move(note), replaced->stamp);
                break;
            }
            note = {};
            entry = vault.current(std::move(*entry), *word);
            if (!entry)
                return entry.error();
            if (guardGiven(arguments))
                return changedConflict(arguments, *entry, mainHeight);
            if (attempt == writeAttempts)
                return CLIError::failure(
                    QStringLiteral("%1 kept changing while it was being written; nothing was "
                                   "written")
                        .arg(entry->path));
        }
    }
    return settle(std::move(*written), request, openTest(wasOpen, request), vault, mainHeight,
                  context);
}

} // namespace

CLIResult<MutationJSON> newNote(const CLIArguments& arguments, const CLIVault& vault,
                                const MainHeight& mainHeight, const CLIContext& context) {
    const std::optional<QString> given = arguments.value(QStringLiteral("title"));
    if (!given || given->isEmpty())
        return CLIError::usage(QStringLiteral("new --title <title> [...]"));
    QString body = arguments.value(QStringLiteral("body")).value_or(QString());
    if (body == QLatin1String("-"))
        body = QString::fromUtf8(context.standardInput ? context.standardInput() : QByteArray());

    const QString title = singleLineTitle(*given);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Note note = Note::make({.filename = vault.uniqueFilename(title),
                            .title = title,
                            .content = withHeading(title, body),
                            .createdAt = now,
                            .modifiedAt = now,
                            .showOnAllSpaces = false});
    body.clear();
    CLIResult<NoteRequest> request = CLIMutations::request(arguments, note, mainHeight);
    if (!request)
        return request.error();
    request->title.reset(); // the title is the note's already
    apply(*request, note);

    FileStamp stamp;
    {
        const FileSystem::FolderLock lock(vault.directory(), context.lockWait);
        if (std::optional<CLIError> failed = lockFailure(lock, context))
            return *failed;
        // The name was only chosen; a file that took it meanwhile (the app's own new note, an
        // outside program) is never replaced: the note takes the next free name instead.
        for (int attempt = 0;; ++attempt) {
            const CLIResult<CLIVault::Written> written = vault.write(note, {}, true);
            if (!written)
                return written.error();
            if (!written->nameTaken) {
                stamp = written->stamp;
                break;
            }
            if (attempt >= 100)
                return CLIError::failure(
                    QStringLiteral("no free name for a note titled \"%1\"").arg(title));
            note.filename = vault.uniqueFilename(title);
        }
    }
    return settle(withoutText(std::move(note), stamp), *request, request->open == true, vault,
                  mainHeight, context);
}

CLIResult<MutationJSON> set(const CLIArguments& arguments, const CLIVault& vault,
                            const MainHeight& mainHeight, const CLIContext& context) {
    return change(
        arguments, vault, mainHeight, context, QStringLiteral("set <note> [...]"),
        [&](const Note& current) { return CLIMutations::request(arguments, current, mainHeight); },
        [](bool wasOpen, const NoteRequest& request) { return wasOpen || request.open == true; });
}

CLIResult<MutationJSON> remind(const CLIArguments& arguments, const CLIVault& vault,
                               const MainHeight& mainHeight, const CLIContext& context) {
    return change(
        arguments, vault, mainHeight, context,
        QStringLiteral("remind <note> <when> | remind <note> --clear"),
        [&](const Note&) -> CLIResult<NoteRequest> {
            NoteRequest request;
            if (arguments.boolean(QStringLiteral("clear")) == true) {
                request.reminder = std::optional<QDateTime>();
                return request;
            }
            std::optional<QDateTime> when;
            if (arguments.positional.size() > 1) {
                const QStringView text =
                    LineBreaks::trimmedOfSpacesAndTabs(arguments.positional[1]);
                when = text.startsWith(u'+')
                           ? ReminderWhen::relative(text.sliced(1), QDateTime::currentDateTimeUtc())
                           : ReminderWhen::absolute(text, QTimeZone::systemTimeZone());
            }
            if (!when)
                return CLIError::usage(whenUsage);
            request.reminder = when;
            return request;
        },
        [](bool wasOpen, const NoteRequest&) { return wasOpen; });
}

CLIResult<MutationJSON> close(const CLIArguments& arguments, const CLIVault& vault,
                              const MainHeight& mainHeight, const CLIContext& context) {
    return change(
        arguments, vault, mainHeight, context, QStringLiteral("close <note>"),
        [](const Note&) -> CLIResult<NoteRequest> {
            NoteRequest request;
            request.open = false;
            return request;
        },
        [](bool wasOpen, const NoteRequest&) { return wasOpen; });
}

CLIResult<DeletedJSON> deleteNote(const CLIArguments& arguments, const CLIVault& vault,
                                  const MainHeight& mainHeight, const CLIContext& context) {
    const CLIResult<QString> word =
        CLICommands::noteWord(arguments, QStringLiteral("delete <note>"));
    if (!word)
        return word.error();
    CLIResult<VaultEntry> resolved = vault.resolve(*word);
    if (!resolved)
        return resolved.error();
    const FileSystem::FolderLock lock(vault.directory(), context.lockWait);
    CLIResult<VaultEntry> entry =
        lockedAndGuarded(lock, std::move(*resolved), *word, arguments, vault, mainHeight, context);
    if (!entry)
        return entry.error();
    // What goes to the Trash is the version reported: read again if another program changed
    // it since (a guarded delete then refuses).
    if (FileSystem::status(entry->path).stamp != entry->stamp) {
        entry = vault.current(std::move(*entry), *word);
        if (!entry)
            return entry.error();
        if (guardGiven(arguments))
            return changedConflict(arguments, *entry, mainHeight);
    }
    DeletedJSON result{NoteJSON(entry->note, entry->path, mainHeight, true), std::nullopt};
    const CLIResult<QString> trashed = vault.moveToTrash(*entry);
    if (!trashed)
        return trashed.error();
    if (!trashed->isEmpty())
        result.trashed = *trashed;
    return result;
}

} // namespace CLIMutations
