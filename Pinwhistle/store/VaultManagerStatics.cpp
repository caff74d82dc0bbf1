/*
 * Turns note files into notes and titles into file names, with no store instance involved. Both
 * read overloads meet in one helper, which sorts failures into outcomes and hands good text to the
 * parser; writing goes the other way, a serialised header and the body passed on to the atomic
 * writer. The naming functions start from a sanitised base and count upwards until the caller's
 * predicate reports a free name. That answer holds only for the moment it was asked, so a caller
 * that must not replace a file has to choose a fitting placement for the write as well.
 */
#include "store/VaultManager.h"

#include "store/FrontMatter.h"
#include "store/LineBreaks.h"
#include "store/NoteTags.h"
#include "store/TextFunctions.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <cerrno>

namespace {

// The second loop stops at `begin`, so a text of dashes alone gives an empty string and never a
// negative length.
QString trimmedOfDashes(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'-')
        ++begin;
    while (end > begin && text[end - 1] == u'-')
        --end;
    return text.sliced(begin, end - begin);
}

QString baseOrUntitled(const QString& title) {
    const QString base = VaultManager::sanitizeFilename(title);
    return base.isEmpty() ? QStringLiteral("Untitled") : base;
}

const QString extension = QStringLiteral(".md");

using FileRead = VaultManager::NoteFileRead;

// `text` refers to the string inside `read`, so the parser can take over its buffer while the
// status stays readable. With a `folder`, `name` is an entry in it; with null it is the whole
// path.
FileRead noteFileRead(const FileSystem::TextResult& read, const FileSystem::Folder* folder,
                      const QString& name, QString&& text, bool withTags) {
    FileRead out;
    if (!read.result.ok) {
        const FileKind kind = read.status.kind;
        // A failed read may carry no status; the name is then looked up again, by the same route
        // as the read, for its stamp.
        out.stamp = read.status.exists() ? read.status.stamp
                    : folder             ? folder->status(name).stamp
                                         : FileSystem::status(name).stamp;
        if (read.result.errorCode == EILSEQ) {
            out.outcome = FileRead::Outcome::undecodable;
            out.reason = QStringLiteral("it is not valid UTF-8 text");
        } else if (kind == FileKind::directory) {
            out.outcome = FileRead::Outcome::folder;
            out.reason = QStringLiteral("it is a folder");
        } else {
            out.outcome = FileRead::Outcome::unreadable;
            // When something other than a regular file lies there, its kind explains the refusal
            // better than the system's error text.
            out.reason =
                read.status.exists() && kind != FileKind::regular
                    ? QStringLiteral("it is %1, not a regular file").arg(FileSystem::kindText(kind))
                    : FileSystem::errorText(read.result.errorCode);
        }
        return out;
    }
    out.stamp = read.status.stamp;
    out.parsed = VaultManager::note(
        std::move(text), name, {read.status.creationDate, read.status.modificationDate}, withTags);
    out.outcome = FileRead::Outcome::note;
    return out;
}

} // namespace

VaultManager::NoteFileRead VaultManager::readNoteFile(const FileSystem::Folder& folder,
                                                      const QString& name, bool withTags) {
    FileSystem::TextResult read = folder.readText(name);
    return noteFileRead(read, &folder, name, std::move(read.text), withTags);
}

VaultManager::NoteFileRead VaultManager::readNoteFile(const QString& path, bool withTags) {
    FileSystem::TextResult read = FileSystem::readText(path);
    return noteFileRead(read, nullptr, path, std::move(read.text), withTags);
}

AtomicFile::WriteResult VaultManager::writeNoteFile(const QString& folder, const Note& note,
                                                    const QStringList& extraLines,
                                                    AtomicFile::Placement placement,
                                                    const std::optional<FileStamp>& expected) {
    // Header and body are handed over as separate pieces, so no joined copy of a large note is
    // built here.
    return AtomicFile::writeText(folder, note.filename,
                                 {FrontMatter::serialize(note, extraLines), note.content},
                                 placement, expected);
}

VaultManager::ParsedNote VaultManager::note(QString raw, const QString& path,
                                            const FileAttributes& attributes, bool withTags) {
    // The header is scanned before `raw` is moved away; `bodyStart` still fits afterwards because
    // the move leaves the characters as they were.
    const std::optional<FrontMatter::Block> block = FrontMatter::scanHeader(raw);
    const FrontMatter::Metadata m = FrontMatter::parseBlock(block);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The text becomes the body where it lies: a large note is never held twice.
    QString body = std::move(raw);
    // Without a header, the count removed is the length of the byte order mark: the full size less
    // the size without it, zero when there is none.
    body.remove(0, block ? block->bodyStart
                         : body.size() - FrontMatter::withoutByteOrderMark(body).size());
    const QString filename = QFileInfo(path).fileName();

    QString title;
    if (m.title) {
        title = *m.title;
    } else if (const std::optional<QString> heading = Note::extractHeading(body)) {
        title = *heading;
    } else {
        // The last extension is cut first, then each remaining ".md": "Plan.v2.md" gives
        // "Plan.v2", and "Plan.md.md" gives "Plan".
        title = filename;
        const qsizetype dot = title.lastIndexOf(u'.');
        if (dot > 0)
            title.truncate(dot);
        title.remove(extension);
    }

    // Tags must be collected before `body` is moved into the note below. A creation date in the
    // header wins over the file's, while the modification date is taken from the file alone.
    QSet<QString> tags = withTags ? extractTags(body) : QSet<QString>();
    Note note = Note::make({
        .filename = filename,
        .title = title,
        .content = std::move(body),
        .createdAt = m.createdDate.value_or(attributes.creationDate.value_or(now)),
        .modifiedAt = attributes.modificationDate.value_or(now),
        .tags = std::move(tags),
        .position = m.position,
        .size = m.size,
        .isPinned = m.isPinned,
        .isOpen = m.isOpen,
        .isCollapsed = m.isCollapsed,
        .color = m.color,
        .opacity = m.opacity,
        .showOnAllSpaces = m.showOnAllSpaces,
        .reminderDate = m.reminderDate,
    });
    return {std::move(note), m.extraLines};
}

QSet<QString> VaultManager::extractTags(const QString& body) {
    // Only lines holding a "#" are looked at: each "#" found leads to its line, which is
    // scanned once. Each tag text is copied once, however often it occurs.
    const QStringView all(body);
    // These views point into `body` and compare by their text, so repeated tags collapse before
    // any string is allocated.
    QSet<QStringView> words;
    qsizetype lineEnd = 0; // the end of the last line scanned
    // In "# Trip\nsee #sea #sun" the first "#" is at 0 and its line ends at 6. The search resumes
    // there and finds 11, the line start backs up to 7, and the line ends at 20, so the "#" before
    // "sun" starts no second scan. Each pass moves `lineEnd` beyond the "#" it found, which
    // guarantees an end.
    for (qsizetype hash = all.indexOf(u'#'); hash >= 0; hash = all.indexOf(u'#', lineEnd)) {
        qsizetype lineStart = hash;
        while (lineStart > lineEnd && !LineBreaks::isLineBreak(all[lineStart - 1]))
            --lineStart;
        lineEnd = hash;
        while (lineEnd < all.size() && !LineBreaks::isLineBreak(all[lineEnd]))
            ++lineEnd;
        const QStringView line = all.sliced(lineStart, lineEnd - lineStart);
        // First-level heading lines ("# Trip") hold no tags.
        if (!LineBreaks::trimmedOfSpacesAndTabs(line).startsWith(u"# ")) {
            for (QStringView word : NoteTags::tagWords(line))
                words.insert(word);
        }
    }
    QSet<QString> tags;
    tags.reserve(words.size());
    for (QStringView word : words)
        tags.insert(word.toString());
    return tags;
}

bool VaultManager::isNoteFilename(const QString& name) {
    return !name.startsWith(u'.') && name.endsWith(QLatin1String(".md"));
}

QString VaultManager::sanitizeFilename(const QString& title) {
    // " Trip: 3/4? " becomes " Trip- 3-4- ", then "Trip- 3-4-", then "Trip- 3-4". As no dot
    // survives, a base can neither make a hidden file nor bring an extension of its own.
    QString base = title;
    for (QChar& c : base) {
        switch (c.unicode()) {
        case u'/':
        case u':':
        case u'\\':
        case u'?':
        case u'*':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
        case u'.':
            c = u'-';
            break;
        // The line and paragraph separators are not in the control category tested below, so they
        // need cases of their own.
        case 0x2028:
        case 0x2029:
            c = u' ';
            break;
        default:
            // A line break or another control character (a NUL ends a path early) never
            // reaches a file name; it reads as the space the title itself is written with.
            if (c.category() == QChar::Other_Control)
                c = u' ';
            break;
        }
    }
    return withinFilenameBudget(trimmedOfDashes(base.trimmed()));
}

// The budget covers the base alone; callers append " - copy", numbers and the extension
// afterwards.
QString VaultManager::withinFilenameBudget(const QString& base) {
    if (base.toUtf8().size() <= filenameByteBudget)
        return base;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    // Whole grapheme clusters are kept, so no surrogate pair or accented letter is split. For 100
    // letters of 2 bytes each, 92 fit (184 bytes) and the next would make 186. A first cluster
    // over the budget leaves an empty base.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const qsizetype clusterBytes = base.sliced(kept, next - kept).toUtf8().size();
        if (bytes + clusterBytes > filenameByteBudget)
            break;
        bytes += clusterBytes;
        kept = next;
    }
    // The cut can expose a space or dash at the new end, hence the second trim.
    return trimmedOfDashes(base.first(kept).trimmed());
}

VaultManager::IsTaken VaultManager::takenIn(const QString& folder) {
    return [folder](const QString& filename) {
        // exists() follows a link and is false when its target is gone; isSymLink() catches that
        // case.
        const QFileInfo info(folder + u'/' + filename);
        return info.exists() || info.isSymLink();
    };
}

VaultManager::NewNoteName VaultManager::newNoteFilename(const QString& title,
                                                        const IsTaken& isTaken) {
    const QString sanitized = sanitizeFilename(title);
    const QString base = sanitized.isEmpty() ? QStringLiteral("Untitled") : sanitized;
    QString candidate = base + extension;
    // Nothing but the predicate ends this loop, so it must report some name as free.
    for (qint64 n = 1; isTaken(candidate); ++n)
        candidate = base + u'-' + QString::number(n) + extension;
    // The base can be empty although the title has a letter, when that letter carries more
    // combining marks than the budget holds. The file is then "Untitled" but the title stays.
    const bool keepsTitle = !sanitized.isEmpty() || containsAlphanumeric(title);
    return {candidate, keepsTitle ? title : QStringLiteral("Untitled")};
}

QString VaultManager::copyFilename(const QString& sourceTitle, const IsTaken& isTaken) {
    const QString stem = baseOrUntitled(sourceTitle) + QStringLiteral(" - copy");
    QString candidate = stem + extension;
    // Counting starts at 2 because the unnumbered copy is the first.
    for (qint64 n = 2; isTaken(candidate); ++n)
        candidate = stem + u' ' + QString::number(n) + extension;
    return candidate;
}

std::optional<QString> VaultManager::renameFilename(const QString& currentFilename,
                                                    const QString& newTitle,
                                                    const IsTaken& isTaken) {
    const QString base = sanitizeFilename(newTitle);
    if (base.isEmpty())
        return std::nullopt;
    QString candidate = base + extension;
    // The note's own name is tested before the predicate, which would report it as taken by the
    // note itself. Renaming "Trip-1.md" to "Trip" while "Trip.md" exists arrives back at
    // "Trip-1.md" and so gives none.
    for (qint64 n = 1; candidate != currentFilename && isTaken(candidate); ++n)
        candidate = base + u'-' + QString::number(n) + extension;
    if (candidate == currentFilename)
        return std::nullopt;
    return candidate;
}
