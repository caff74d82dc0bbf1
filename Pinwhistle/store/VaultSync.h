#pragma once

#include "store/Note.h"

#include <QList>
#include <QMetaType>
#include <QVariantMap>

// How the notes on disk and the notes the application holds differ, and how a save folds in
// an edit made on disk since the application's last save. Pure functions over note values.
namespace VaultSync {

struct ModifiedNote {
    Note fresh;    // the version now on disk, or the merged version after a save
    Note previous; // the version the application held before

    friend bool operator==(const ModifiedNote&, const ModifiedNote&) = default;
};

struct ExternalChanges {
    QList<ModifiedNote> modified;
    QList<Note> removed;
    QList<Note> added;

    bool isEmpty() const { return modified.isEmpty() && removed.isEmpty() && added.isEmpty(); }
    friend bool operator==(const ExternalChanges&, const ExternalChanges&) = default;
};

// Notes matched by file name (the later of two notes with one name wins). A note counts as
// modified when its body, title, open flag or attributes differ; the held version is compared
// as its file would hold it (written and read back: opacity to two decimals, the body without
// leading line breaks), and dates and tags are not compared, so a touched file is unchanged.
ExternalChanges externalChanges(const QList<Note>& previous, const QList<Note>& current);

// The note a save writes when the file changed on disk since `lastSaved`: the body (with its
// title and tags) comes from disk only when the application has not edited it, and each
// attribute merges by ExternalMetadataPolicy. File name, dates and the open flag stay live.
Note mergeForSave(const Note& live, const Note& lastSaved, const Note& disk);

// Both the application and the disk changed the body since the last save, differently: the
// save keeps the application's body, so the disk's must be kept elsewhere.
bool bodiesConflict(const Note& live, const Note& lastSaved, const Note& disk);

// Bodies equal as the file holds them: leading line breaks are not kept by the reader.
bool sameBody(const QString& a, const QString& b);

// The user info of "VaultNotesChangedExternally": "modified" holds a QList<ModifiedNote>,
// "removed" and "added" each a QList<Note>.
QVariantMap userInfo(const ExternalChanges& changes);
ExternalChanges fromUserInfo(const QVariantMap& userInfo);

} // namespace VaultSync

Q_DECLARE_METATYPE(Note)
Q_DECLARE_METATYPE(VaultSync::ModifiedNote)
