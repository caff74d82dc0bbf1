/*
 * Compares lists of notes and merges a save with an edit found on disk, working on values alone.
 * Notes are paired by file name, and a held note is put through the header's writer and reader
 * before it counts as changed. Merging and conflict detection use the last saved version as the
 * base that tells which side changed. A merge drops the disk's body when both sides edited it, so
 * a caller has to ask for the conflict with the same three versions.
 */
#include "store/VaultSync.h"

#include "store/ExternalMetadataPolicy.h"
#include "store/FrontMatter.h"
#include "store/LineBreaks.h"

#include <QHash>

namespace VaultSync {
namespace {

QStringView withoutLeadingLineBreaks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && LineBreaks::isLineBreak(text[i]))
        ++i;
    return text.sliced(i);
}

// The title and attributes of `note` as its file holds them.
Note asWritten(const Note& note) {
    // Only title and attributes make the round trip; body and open flag stay as held, and so does
    // the title when the header yields none.
    const FrontMatter::Metadata m = FrontMatter::parse(FrontMatter::serialize(note));
    Note written = note;
    if (m.title)
        written.title = *m.title;
    NoteAttributes{
        .color = m.color,
        .isPinned = m.isPinned,
        .opacity = m.opacity,
        .showOnAllSpaces = m.showOnAllSpaces,
        .reminderDate = m.reminderDate,
        .position = m.position,
        .size = m.size,
        .isCollapsed = m.isCollapsed,
    }
        .applyTo(written);
    return written;
}

bool differs(const Note& fresh, const Note& previous) {
    if (!sameBody(fresh.content, previous.content))
        return true;
    // Notes equal as held need no serialising, which keeps the comparison cheap for unchanged
    // files.
    if (fresh.title == previous.title && fresh.isOpen == previous.isOpen &&
        NoteAttributes::of(fresh) == NoteAttributes::of(previous))
        return false;
    // A read note is already as its file holds it; only the held one needs the round trip.
    const Note written = asWritten(previous);
    // A held opacity of 0.751 reads back as 0.75: the test above sees a difference, this one does
    // not.
    return fresh.title != written.title || fresh.isOpen != written.isOpen ||
           NoteAttributes::of(fresh) != NoteAttributes::of(written);
}

} // namespace

// Only the front is forgiven: "\n\na" equals "a", but "a\n" does not.
bool sameBody(const QString& a, const QString& b) {
    return withoutLeadingLineBreaks(a) == withoutLeadingLineBreaks(b);
}

ExternalChanges externalChanges(const QList<Note>& previous, const QList<Note>& current) {
    QHash<QString, qsizetype> currentByName;
    currentByName.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i)
        currentByName.insert(current[i].filename, i);
    QSet<QString> previousNames;
    previousNames.reserve(previous.size());
    for (const Note& p : previous)
        previousNames.insert(p.filename);

    ExternalChanges changes;
    for (const Note& c : current) {
        // Names are the only identity, so a file renamed on disk appears as one note added and one
        // removed.
        if (!previousNames.contains(c.filename))
            changes.added.append(c);
    }
    for (const Note& p : previous) {
        const auto found = currentByName.constFind(p.filename);
        if (found == currentByName.cend()) {
            changes.removed.append(p);
            continue;
        }
        const Note& fresh = current[*found];
        if (differs(fresh, p))
            changes.modified.append(ModifiedNote{fresh, p});
    }
    return changes;
}

Note mergeForSave(const Note& live, const Note& lastSaved, const Note& disk) {
    Note merged = live;
    // With "a" last saved and "b" on disk, a live "a" takes "b", while a live "c" stays.
    if (live.content == lastSaved.content && !sameBody(disk.content, live.content)) {
        merged.content = disk.content;
        merged.title = disk.title;
        merged.tags = disk.tags;
    }
    // Attributes merge even when the body stays live. All three arguments have one type, so
    // swapping them would compile unnoticed.
    ExternalMetadataPolicy::merge(NoteAttributes::of(disk), NoteAttributes::of(lastSaved),
                                  NoteAttributes::of(live))
        .applyTo(merged);
    return merged;
}

// From a saved "a", live "b" and disk "c" conflict; disk "a" or "b" does not, as nothing would be
// lost.
bool bodiesConflict(const Note& live, const Note& lastSaved, const Note& disk) {
    return live.content != lastSaved.content && !sameBody(disk.content, lastSaved.content) &&
           !sameBody(disk.content, live.content);
}

QVariantMap userInfo(const ExternalChanges& changes) {
    return {
        {QStringLiteral("modified"), QVariant::fromValue(changes.modified)},
        {QStringLiteral("removed"), QVariant::fromValue(changes.removed)},
        {QStringLiteral("added"), QVariant::fromValue(changes.added)},
    };
}

// The keys must match those written above; a missing one yields an empty list, not an error.
ExternalChanges fromUserInfo(const QVariantMap& info) {
    return {
        info.value(QStringLiteral("modified")).value<QList<ModifiedNote>>(),
        info.value(QStringLiteral("removed")).value<QList<Note>>(),
        info.value(QStringLiteral("added")).value<QList<Note>>(),
    };
}

} // namespace VaultSync
