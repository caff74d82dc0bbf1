#include "cli/CLIChangingVerbs.h"

#include "cli/CLICommands.h"
#include "cli/CLIConflictGuard.h"
#include "cli/CLINoteFile.h"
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

const QString whenUsage =
    QStringLiteral("<when>: 2026-09-30T16:00Z, 2026-09-30T16:00, +30m, +2h, +1d, +1w");

QByteArray fileBytes(const Note& note, const QStringList& extraLines) {
    return (FrontMatter::serialize(note, extraLines) + note.content).toUtf8();
}

// After a successful write: the wait for the app's own write-back when it shows the note, and
// the note as its file then holds it.
MutationJSON settle(const Note& written, const NoteRequest& request, bool openTest,
                    const CLIVault& vault, double mainHeight, const CLIContext& context) {
    const QString path = vault.pathOf(written.filename);
    const QDateTime stamp =
        CLIVault::modificationDate(path).value_or(QDateTime::currentDateTimeUtc());
    MutationJSON result;
    result.appRunning = context.app.isRunning && context.app.isRunning();
    result.settled = !(result.appRunning && openTest) ||
                     CLIVault::waitForWriteBack(path, stamp, writeBackSeconds);
    Note final = written;
    final.modifiedAt = stamp;
    if (std::optional<VaultEntry> reread = vault.entry(path))
        final = std::move(reread->note);
    result.note = NoteJSON(final, path, mainHeight, false);
    result.taken = taken(request, final);
    return result;
}

CLIResult<MutationJSON> rewrite(Note note, const VaultEntry& entry, const NoteRequest& request,
                                bool openTest, const CLIVault& vault, double mainHeight,
                                const CLIContext& context) {
    if (const CLIResult<QString> written = vault.write(note, entry.extraLines); !written)
        return written.error();
    return settle(note, request, openTest, vault, mainHeight, context);
}

// The note a note word names, once the conflict guard has let it through.
CLIResult<VaultEntry> guarded(const CLIArguments& arguments, const CLIVault& vault,
                              double mainHeight, const QString& usage) {
    const CLIResult<QString> word = CLICommands::noteWord(arguments, usage);
    if (!word)
        return word.error();
    CLIResult<VaultEntry> entry = vault.resolve(*word);
    if (!entry)
        return entry.error();
    if (std::optional<CLIError> failed = guardUnchanged(arguments, *entry, mainHeight))
        return *failed;
    return entry;
}

} // namespace

CLIResult<MutationJSON> newNote(const CLIArguments& arguments, const CLIVault& vault,
                                double mainHeight, const CLIContext& context) {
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
    CLIResult<NoteRequest> request = CLIMutations::request(arguments, note, mainHeight);
    if (!request)
        return request.error();
    request->title.reset(); // the title is the note's already
    apply(*request, note);

    // The name was only chosen; a file that took it meanwhile (the app's own new note, another
    // run) is never replaced: the note takes the next free name instead.
    for (int attempt = 0;; ++attempt) {
        const FileResult written =
            CLINoteFile::write(vault.directory(), note.filename, fileBytes(note, {}),
                               CLINoteFile::Placement::createNew);
        if (written.ok)
            break;
        if (written.errorCode != EEXIST || attempt >= 100)
            return CLIError::failure(written.error);
        note.filename = vault.uniqueFilename(title);
    }
    return settle(note, *request, request->open == true, vault, mainHeight, context);
}

CLIResult<MutationJSON> set(const CLIArguments& arguments, const CLIVault& vault, double mainHeight,
                            const CLIContext& context) {
    const CLIResult<VaultEntry> entry =
        guarded(arguments, vault, mainHeight, QStringLiteral("set <note> [...]"));
    if (!entry)
        return entry.error();
    const CLIResult<NoteRequest> request =
        CLIMutations::request(arguments, entry->note, mainHeight);
    if (!request)
        return request.error();
    Note note = entry->note;
    const bool wasOpen = note.isOpen;
    apply(*request, note);
    return rewrite(std::move(note), *entry, *request, wasOpen || request->open == true, vault,
                   mainHeight, context);
}

CLIResult<MutationJSON> remind(const CLIArguments& arguments, const CLIVault& vault,
                               double mainHeight, const CLIContext& context) {
    const CLIResult<VaultEntry> entry =
        guarded(arguments, vault, mainHeight,
                QStringLiteral("remind <note> <when> | remind <note> --clear"));
    if (!entry)
        return entry.error();
    NoteRequest request;
    if (arguments.boolean(QStringLiteral("clear")) == true) {
        request.reminder = std::optional<QDateTime>();
    } else {
        std::optional<QDateTime> when;
        if (arguments.positional.size() > 1) {
            const QStringView text = LineBreaks::trimmedOfSpacesAndTabs(arguments.positional[1]);
            when = text.startsWith(u'+')
                       ? ReminderWhen::relative(text.sliced(1), QDateTime::currentDateTimeUtc())
                       : ReminderWhen::absolute(text, QTimeZone::systemTimeZone());
        }
        if (!when)
            return CLIError::usage(whenUsage);
        request.reminder = when;
    }
    Note note = entry->note;
    const bool wasOpen = note.isOpen;
    apply(request, note);
    return rewrite(std::move(note), *entry, request, wasOpen, vault, mainHeight, context);
}

CLIResult<MutationJSON> close(const CLIArguments& arguments, const CLIVault& vault,
                              double mainHeight, const CLIContext& context) {
    const CLIResult<VaultEntry> entry =
        guarded(arguments, vault, mainHeight, QStringLiteral("close <note>"));
    if (!entry)
        return entry.error();
    NoteRequest request;
    request.open = false;
    Note note = entry->note;
    const bool wasOpen = note.isOpen;
    apply(request, note);
    return rewrite(std::move(note), *entry, request, wasOpen, vault, mainHeight, context);
}

CLIResult<DeletedJSON> deleteNote(const CLIArguments& arguments, const CLIVault& vault,
                                  double mainHeight, const CLIContext&) {
    const CLIResult<VaultEntry> entry =
        guarded(arguments, vault, mainHeight, QStringLiteral("delete <note>"));
    if (!entry)
        return entry.error();
    DeletedJSON result{NoteJSON(entry->note, entry->path, mainHeight, true), std::nullopt};
    const CLIResult<QString> trashed = vault.moveToTrash(*entry);
    if (!trashed)
        return trashed.error();
    if (!trashed->isEmpty())
        result.trashed = *trashed;
    return result;
}

} // namespace CLIMutations
