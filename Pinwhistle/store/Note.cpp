/*
 * Builds note values, derives their titles and compares them at two strengths. make() applies the
 * title and opacity rules, and with() goes back through it, so a renamed copy obeys them too.
 * operator== and qHash() cover the same fields and must change together; sameInEveryField() adds
 * the two file dates and the tags on top of operator==.
 */
#include "store/Note.h"

#include "store/LineBreaks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

Note Note::make(Note fields) {
    if (fields.title.isEmpty())
        fields.title = titleFromFilename(fields.filename);
    fields.opacity = clampedOpacity(fields.opacity);
    return fields;
}

Note Note::with(const QString& newFilename) const {
    Note copy = *this;
    copy.filename = newFilename;
    // A title that is already set survives the new name; only an empty one is derived again.
    return make(std::move(copy));
}

QString Note::titleFromFilename(const QString& filename) {
    QString title = filename;
    title.remove(QStringLiteral(".md"));
    return title;
}

double Note::clampedOpacity(double opacity) {
    // NaN has to be caught first: comparisons with it are false, so std::min and std::max would
    // pass it straight through. Other values are clamped, 1.7 to 1.0 and 0 to 0.15.
    if (std::isnan(opacity))
        return maximumOpacity;
    return std::max(std::min(opacity, maximumOpacity), minimumOpacity);
}

std::optional<QString> Note::extractHeading(const QString& body) {
    std::optional<QString> heading;
    LineBreaks::forEachLine(body, [&heading](QStringView line) {
        const QStringView trimmed = LineBreaks::trimmedOfSpacesAndTabs(line);
        if (trimmed.isEmpty())
            return true;
        // The first line with other text ends the search, even when a heading follows: "Hi" and
        // then "# Plan" gives none.
        if (!trimmed.startsWith(u'#'))
            return false;
        qsizetype hashes = 0;
        while (hashes < trimmed.size() && trimmed[hashes] == u'#')
            ++hashes;
        const QStringView text = LineBreaks::trimmedOfSpacesAndTabs(trimmed.sliced(hashes));
        // A line of nothing but "#" counts as blank, so the search goes on: "##" and then "# Plan"
        // gives "Plan".
        if (text.isEmpty())
            return true;
        heading = text.toString();
        return false;
    });
    return heading;
}

bool operator==(const Note& a, const Note& b) {
    return a.filename == b.filename && a.title == b.title && a.content == b.content &&
           a.isPinned == b.isPinned && a.isOpen == b.isOpen && a.isCollapsed == b.isCollapsed &&
           a.color == b.color && a.opacity == b.opacity && a.showOnAllSpaces == b.showOnAllSpaces &&
           a.reminderDate == b.reminderDate && a.position == b.position && a.size == b.size;
}

namespace {

// Each optional field is preceded by a presence marker, so that an absent value and a
// present zero hash apart.
template<typename T, typename Hash>
size_t hashOptional(size_t seed, const std::optional<T>& value, Hash hashValue) {
    seed = qHashMulti(seed, value.has_value());
    return value ? hashValue(seed, *value) : seed;
}

} // namespace

size_t qHash(const Note& note, size_t seed) {
    const double opacity = note.opacity == 0 ? 0.0 : note.opacity; // -0 equals 0
    seed = qHashMulti(seed, note.filename, note.title, note.content, note.isPinned, note.isOpen,
                      note.isCollapsed, note.color.rawValue(), opacity, note.showOnAllSpaces);
    seed = hashOptional(seed, note.reminderDate,
                        [](size_t s, const QDateTime& d) { return qHashMulti(s, d); });
    // -0 and 0 compare equal in NotePoint and NoteSize, so both are hashed as 0.
    seed = hashOptional(seed, note.position, [](size_t s, const NotePoint& p) {
        return qHashMulti(s, p.x == 0 ? 0.0 : p.x, p.y == 0 ? 0.0 : p.y);
    });
    return hashOptional(seed, note.size, [](size_t s, const NoteSize& z) {
        return qHashMulti(s, z.width == 0 ? 0.0 : z.width, z.height == 0 ? 0.0 : z.height);
    });
}

Vault Vault::forFolder(const QString& path) {
    // Cleaning drops a trailing slash, without which fileName() would be empty: "/a/Notes/" gives
    // the name "Notes".
    const QString clean = QDir::cleanPath(path);
    return {QUuid::createUuid(), QFileInfo(clean).fileName(), clean};
}

size_t qHash(const Vault& vault, size_t seed) {
    return qHashMulti(seed, vault.id, vault.name, vault.path);
}

bool sameInEveryField(const Note& a, const Note& b) {
    return a == b && a.createdAt == b.createdAt && a.modifiedAt == b.modifiedAt && a.tags == b.tags;
}

bool sameInEveryField(const QList<Note>& a, const QList<Note>& b) {
    // Passing both end iterators makes lists of different lengths unequal; the order of the notes
    // counts as well.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Note& x, const Note& y) { return sameInEveryField(x, y); });
}
