/*
 * Cuts a "pinwhistle:" URL into a verb and a list of named values, then turns single values into a
 * colour, a preview length or a note. parse works on the original text and decodes each piece only
 * after cutting, so encoded separators stay part of their value. Lookups go through value, where
 * the first item of a name decides. The URLValues functions take the optional results as they are
 * and supply defaults or nothing for absent or unusable ones.
 */
#include "shell/URLScheme.h"

#include "store/DecimalText.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The text goes through UTF-8 first, so a literal "é" and "%C3%A9" give the same result.
QString decoded(QStringView part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

std::optional<URLRequest> URLRequest::parse(const QString& text) {
    // QUrl serves only as a validity check here; its parsed parts are not used.
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || QStringView(text).first(colon) != QLatin1String("pinwhistle"))
        return std::nullopt;
    QStringView rest = QStringView(text).sliced(colon + 1);
    // The fragment has to go before the query is looked for, or a "?" after the "#" would start a
    // query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.first(hash);
    QStringView query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.sliced(mark + 1);
        rest = rest.first(mark);
    }
    URLRequest request;
    if (rest.startsWith(QLatin1String("//"))) {
        QStringView authority = rest.sliced(2);
        if (const qsizetype slash = authority.indexOf(u'/'); slash >= 0)
            authority = authority.first(slash);
        request.verb = decoded(authority);
    }
    if (!query.isEmpty()) {
        // Only the first "=" separates, so "title=a=b" has the value "a=b". An empty piece, as in
        // "a=1&&b=2", becomes an item with an empty name and no value.
        for (const QStringView item : query.split(u'&')) {
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0)
                request.items.append({decoded(item), std::nullopt});
            else
                request.items.append(
                    {decoded(item.first(equals)), decoded(item.sliced(equals + 1))});
        }
    }
    return request;
}

std::optional<QString> URLRequest::value(const QString& name) const {
    for (const auto& [itemName, itemValue] : items) {
        if (itemName == name)
            return itemValue;
    }
    return std::nullopt;
}

std::optional<NoteColor> URLRequest::color() const {
    const std::optional<QString> name = value(QStringLiteral("color"));
    if (!name)
        return std::nullopt;
    return NoteColor::fromRawValue(*name);
}

namespace URLValues {

double alarmPreviewSeconds(const std::optional<QString>& value) {
    if (!value)
        return defaultAlarmPreviewSeconds;
    const std::optional<double> seconds = DecimalText::parse(*value);
    // Non-finite numbers must be caught before the clamp, which would turn infinity into 600 and
    // let NaN through. Finite ones are limited: 0.1 becomes 0.5 and 9999 becomes 600.
    if (!seconds || !std::isfinite(*seconds))
        return defaultAlarmPreviewSeconds;
    return std::clamp(*seconds, 0.5, 600.0);
}

std::optional<Note> noteToOpen(const QList<Note>& notes, const std::optional<QString>& note,
                               const std::optional<QString>& title) {
    // A note value refused here, or one that matches no file, does not end the search: the title
    // still gets its turn. "plan" and "plan.md" both find the file "plan.md".
    if (note && !note->isEmpty() && !note->contains(u'/') && !note->startsWith(u'.')) {
        const QString withExtension = *note + QStringLiteral(".md");
        for (const Note& candidate : notes) {
            if (candidate.filename == withExtension || candidate.filename == *note)
                return candidate;
        }
    }
    // Every string contains the empty string, so without this test an empty title would open the
    // first note in the list.
    if (title && !title->isEmpty()) {
        const QString wanted = title->toLower();
        for (const Note& candidate : notes) {
            if (candidate.title.toLower().contains(wanted))
                return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Note> noteToOpen(const URLRequest& request, const QList<Note>& notes) {
    return noteToOpen(notes, request.value(QStringLiteral("note")),
                      request.value(QStringLiteral("title")));
}

} // namespace URLValues
