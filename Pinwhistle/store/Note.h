#pragma once

#include "store/NoteColor.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// A window origin in screen points: origin at the bottom-left of the primary screen, y up.
struct NotePoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const NotePoint&, const NotePoint&) = default;
};

struct NoteSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const NoteSize&, const NoteSize&) = default;
};

// One sticky note as the application holds it: a plain value, identified by its file name.
//
// Construct notes from field values with Note::make, which applies the two construction
// rules (an empty title comes from the file name, the opacity is clamped):
//     Note::make({.filename = "Plan.md", .content = "# Plan\n", .color = NoteColor::blue})
struct Note {
    QString filename{}; // inside the notes folder, ".md" included
    QString title{};
    QString content{}; // the Markdown body, without front matter
    QDateTime createdAt{};
    QDateTime modifiedAt{}; // the file's modification time as last read
    QSet<QString> tags{};   // words after "#" in the body, without the "#"
    std::optional<NotePoint> position{};
    std::optional<NoteSize> size{};
    bool isPinned = false;
    bool isOpen = false;
    bool isCollapsed = false;
    NoteColor color = NoteColor::yellow;
    double opacity = 0.85; // within 0.15 ... 1.0 after construction
    bool showOnAllSpaces = true;
    std::optional<QDateTime> reminderDate{};

    static constexpr double minimumOpacity = 0.15;
    static constexpr double maximumOpacity = 1.0;

    static Note make(Note fields);

    const QString& id() const { return filename; }

    // A copy under another file name; an empty title is derived from the new name.
    Note with(const QString& newFilename) const;

    // The title a body gives: the text of its first non-blank line when that line is a
    // heading ("#" characters, the level ignored, no space needed after them).
    static std::optional<QString> extractHeading(const QString& body);

    // The file name with every ".md" removed, not only the extension.
    static QString titleFromFilename(const QString& filename);
    static double clampedOpacity(double opacity);

    // Every field but createdAt, modifiedAt and tags.
    friend bool operator==(const Note& a, const Note& b);
};

// Combines exactly the fields that equality compares.
size_t qHash(const Note& note, size_t seed = 0);

// Equal in every field, the dates and tags that equality leaves out included.
bool sameInEveryField(const Note& a, const Note& b);
bool sameInEveryField(const QList<Note>& a, const QList<Note>& b);

// The notes folder in use. The id is new every time the store sets up its folder.
struct Vault {
    QUuid id{};
    QString name{}; // the folder's last path component
    QString path{}; // absolute path of the folder

    static Vault forFolder(const QString& path);

    friend bool operator==(const Vault&, const Vault&) = default;
};

size_t qHash(const Vault& vault, size_t seed = 0);
