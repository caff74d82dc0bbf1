/*
 * Turns a note into the texts that leave the app: trimmed Markdown, plain text and a file name.
 * The plain text starts from the trimmed Markdown and is made line by line: code fences first,
 * then one leading mark, then rules, then inline marks. Nothing here keeps state between calls
 * apart from constant tables and patterns.
 */
#include "noteview/NoteShareContent.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>

namespace {

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

// A closing line of a front-matter block: "---" once spaces, tabs and a carriage return at its
// ends are removed.
bool isFenceOfDashes(QStringView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    // The carriage return is taken only from the end, where splitting a CRLF text at "\n" leaves
    // it: "  ---\t\r" comes down to "---". A blank line shrinks to nothing and does not match.
    while (end > begin && (isSpaceOrTab(line[end - 1]) || line[end - 1] == u'\r'))
        --end;
    while (begin < end && isSpaceOrTab(line[begin]))
        ++begin;
    return line.sliced(begin, end - begin) == u"---";
}

// True for a horizontal rule: more than two characters, all "-", all "*" or all "_".
bool isRule(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() <= 2)
        return false;
    const QChar first = t[0];
    if (first != u'-' && first != u'*' && first != u'_')
        return false;
    return std::all_of(t.begin(), t.end(), [first](QChar c) { return c == first; });
}

// Line breaks of every kind end what "." matches, as they end a line.
constexpr QRegularExpression::PatternOptions lineOptions =
    QRegularExpression::UseUnicodePropertiesOption;

QString stripInlineMarkdown(QString line) {
    // Longer star marks go first. The single-star pattern skips a star that has another beside it,
    // so "2**3" stays whole. Each match is replaced by its captured text: "**a** and [b](c)"
    // becomes "a and b". Marks without a partner stay.
    static const std::array<QRegularExpression, 5> patterns = {
        QRegularExpression(QStringLiteral(R"((*ANY)\*\*\*(.+?)\*\*\*)"), lineOptions),
        QRegularExpression(QStringLiteral(R"((*ANY)\*\*(.+?)\*\*)"), lineOptions),
        QRegularExpression(QStringLiteral(R"((*ANY)(?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))"),
                           lineOptions),
        QRegularExpression(QStringLiteral(R"(`([^`\n]+)`)"), lineOptions),
        QRegularExpression(QStringLiteral(R"(\[([^\]]+)\]\([^)]+\))"), lineOptions),
    };
    for (const QRegularExpression& pattern : patterns)
        line.replace(pattern, QStringLiteral("\\1"));
    return line;
}

QString sanitise(const QString& title) {
    static const QString forbidden = QStringLiteral("/\\:?*<>|\"");
    QString name = title;
    for (QChar& c : name) {
        if (forbidden.contains(c))
            c = u'-';
    }
    name = name.trimmed();
    if (name.startsWith(u'.'))
        name.remove(0, 1);
    // Characters as a reader counts them: a cut never splits one.
    constexpr int maxCharacters = 80;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        // Each step moves past one whole character. At the 80th the name is cut only if something
        // follows: 81 letters lose one, exactly 80 lose none. The cut may leave a space at the
        // end, hence the second trim.
        if (++count == maxCharacters) {
            if (graphemes.position() < name.size())
                name = name.left(graphemes.position()).trimmed();
            break;
        }
    }
    // Reached for a title such as ".", which has nothing left once its dot is removed.
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

} // namespace

namespace NoteShareContent {

QString markdownText(const Note& note) {
    return note.content.trimmed();
}

QString stripFrontmatter(const QString& text) {
    if (!text.startsWith(u"---\n") && !text.startsWith(u"---\r\n"))
        return text;
    const QStringList pieces = text.split(u'\n');
    if (pieces.size() < 3)
        return text;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        // In "---\na: 1\n---\nBody" the fence is found at piece 2 and the result is "Body". A
        // fence on the last line gives an empty text. Later "---" lines belong to the body and are
        // kept.
        if (isFenceOfDashes(pieces[i]))
            return pieces.sliced(i + 1).join(u'\n');
    }
    return text;
}

QString plainText(const Note& note) {
    // The first match wins and only one mark is removed, so the task marks must stand before "- ":
    // otherwise "- [x] milk" would become "[x] milk". "> - a" becomes "- a".
    static const QStringList prefixes = {
        QStringLiteral("### "),   QStringLiteral("## "),    QStringLiteral("# "),
        QStringLiteral("- [ ] "), QStringLiteral("- [x] "), QStringLiteral("- [X] "),
        QStringLiteral("- "),     QStringLiteral("* "),     QStringLiteral("+ "),
        QStringLiteral("> "),
    };
    // One to three digits only: "12. x" loses its number, while a line opening with a year such as
    // "2024. " keeps it.
    static const QRegularExpression numbered(QStringLiteral(R"(^\d{1,3}[.)] )"), lineOptions);

    QStringList kept;
    bool inFence = false;
    for (const QString& line : markdownText(note).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
            // A fence that is never closed runs to the end of the note, and the lines after it are
            // kept as written.
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            kept << line;
            continue;
        }
        qsizetype lead = 0;
        while (lead < line.size() && isSpaceOrTab(line[lead]))
            ++lead;
        QString rest = line.sliced(lead);
        const auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                                         [&rest](const QString& p) { return rest.startsWith(p); });
        if (prefix != prefixes.end()) {
            rest.remove(0, prefix->size());
        } else if (const QRegularExpressionMatch m = numbered.match(rest); m.hasMatch()) {
            rest.remove(0, m.capturedLength());
        }
        // Tested after the leading mark is gone and before inline marks are handled. The empty
        // line keeps the paragraphs on both sides apart.
        if (isRule(rest))
            kept << QString();
        else
            kept << line.left(lead) + stripInlineMarkdown(rest);
    }
    return kept.join(u'\n');
}

QString suggestedFilename(const Note& note, const QDateTime& now) {
    const QString title = note.title.trimmed();
    const QString base = title.isEmpty()
                             ? QStringLiteral("Note ") +
                                   now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"))
                             : sanitise(title);
    return base + QStringLiteral(".md");
}

} // namespace NoteShareContent
