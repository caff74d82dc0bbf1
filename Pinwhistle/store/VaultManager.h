#pragma once

#include "store/Note.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The note store. The static members here are pure: they turn a note file's text into a
// note and a title into a file name, and are shared by the app and the command line.
class VaultManager {
public:
    // What the file system reports for a note file; either date may be missing.
    struct FileAttributes {
        std::optional<QDateTime> creationDate{};
        std::optional<QDateTime> modificationDate{};
    };

    struct ParsedNote {
        Note note;
        QStringList extraLines; // header lines the reader did not recognise
    };

    // The one note-file reader. `path` is the file's path (only its last component, the file
    // name, is used). Never fails: a text without a header is all body.
    static ParsedNote note(const QString& raw, const QString& path,
                           const FileAttributes& attributes);

    // The words after "#" in a body. First-level heading lines ("# Trip") are skipped.
    static QSet<QString> extractTags(const QString& body);

    // The file-name base for a title (without ".md"), possibly empty: the ten characters
    // / : \ ? * " < > | . become "-", white space and then dashes are trimmed at both ends,
    // and the result is cut to 185 bytes of UTF-8 at a character boundary.
    static QString sanitizeFilename(const QString& title);

    // Whether a file name is taken in the notes folder.
    using IsTaken = std::function<bool(const QString& filename)>;
    // Anything at the path counts, a dangling symbolic link included.
    static IsTaken takenIn(const QString& folder);

    struct NewNoteName {
        QString filename;
        QString title;
    };
    // "Plan.md", else "Plan-1.md", "Plan-2.md" ...; a title without a letter or digit that
    // leaves no base becomes "Untitled".
    static NewNoteName newNoteFilename(const QString& title, const IsTaken& isTaken);

    // "Plan - copy.md", else "Plan - copy 2.md", "Plan - copy 3.md" ...
    static QString copyFilename(const QString& sourceTitle, const IsTaken& isTaken);

    // "Trip.md", else "Trip-1.md" ...; none when the title leaves no base or when the search
    // reaches the note's own file (the rename would change nothing).
    static std::optional<QString> renameFilename(const QString& currentFilename,
                                                 const QString& newTitle, const IsTaken& isTaken);

private:
    static constexpr qsizetype filenameByteBudget = 185;
    static QString withinFilenameBudget(const QString& base);
};
