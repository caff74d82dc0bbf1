/*
 * Turns a command's options into a NoteRequest, applies that request to a note, and later compares
 * the note that resulted with it. Options are checked while the request is built, before any note
 * is touched, so a usage error changes nothing. Geometry needs more than the options: the note's
 * present size and, for a position, the display height. Applying and comparing walk the same
 * optional fields, so a new field needs a step in both.
 */
#include "cli/CLIChangeRequest.h"

#include "store/DecimalText.h"
#include "store/FrontMatter.h"
#include "store/LineBreaks.h"

#include <cmath>

namespace CLIMutations {

namespace {

const QSizeF defaultSize(300, 200);
const QSizeF minimumSize(150, 100);

bool writable(double v) {
    return std::isfinite(v) && std::fabs(v) <= FrontMatter::coordinateLimit;
}

CLIError pairError(const QString& flag) {
    return CLIError::usage(QStringLiteral("--%1 expects two numbers, e.g. --%1 40,60").arg(flag));
}

} // namespace

CLIResult<std::pair<double, double>> pair(const QString& value, const QString& flag) {
    std::vector<double> numbers;
    // Stray pieces do not count: "40,,x,60" still gives 40 and 60, while "40" and "1,2,3" fail the
    // count below.
    for (const QString& piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<double> n =
            DecimalText::parse(LineBreaks::trimmedOfSpacesAndTabs(piece));
        if (!n)
            continue;
        if (!writable(*n))
            return pairError(flag);
        numbers.push_back(*n);
    }
    if (numbers.size() != 2)
        return pairError(flag);
    return std::pair{numbers[0], numbers[1]};
}

// Returns nothing both when it filled `into` and when neither option was given; a returned error
// means `into` was left as it came.
std::optional<CLIError> geometry(const CLIArguments& arguments, const Note& current,
                                 const MainHeight& mainHeight, NoteRequest& into) {
    const std::optional<QString> at = arguments.value(QStringLiteral("at"));
    const std::optional<QString> size = arguments.value(QStringLiteral("size"));
    std::optional<std::pair<double, double>> origin;
    if (at) {
        CLIResult<std::pair<double, double>> read = pair(*at, QStringLiteral("at"));
        if (!read)
            return read.error();
        origin = *read;
    }
    // The note's size as its record shows it (a stored negative size counts by its magnitude);
    // a side of zero is no size a window can have, so the default stands in as for none.
    QSizeF extent = defaultSize;
    if (current.size) {
        const QSizeF stored(std::fabs(current.size->width), std::fabs(current.size->height));
        if (stored.width() > 0 && stored.height() > 0)
            extent = stored;
    }
    if (size) {
        CLIResult<std::pair<double, double>> read = pair(*size, QStringLiteral("size"));
        if (!read)
            return read.error();
        extent = QSizeF(read->first, read->second);
    }
    // Leaving before the minimum is tested lets a note with a smaller stored size still take
    // changes that do not concern its geometry.
    if (!at && !size)
        return std::nullopt;
    // Tests whichever size was chosen above, the stored one included when only --at was given.
    if (!(extent.width() >= minimumSize.width() && extent.height() >= minimumSize.height()))
        return CLIError::usage(QStringLiteral("--size: minimum is 150,100"));
    if (!origin) {
        into.size = extent;
        return std::nullopt;
    }
    // Only a position needs the display height, so it is asked for after the other checks have
    // passed.
    const std::optional<double> height = mainHeight.value();
    if (!height)
        return CLIError::usage(noDisplayMessage);
    // --at names the top-left corner measured downwards, the frame its bottom-left corner measured
    // upwards. On a display 1000 high, --at 40,60 with a size of 300 by 200 gives y = 1000 - 60 -
    // 200 = 740.
    const double y = *height - origin->second - extent.height();
    // The note file could not hold the corner this gives, and would drop the position.
    if (!writable(y))
        return pairError(QStringLiteral("at"));
    into.frame = QRectF(origin->first, y, extent.width(), extent.height());
    return std::nullopt;
}

CLIResult<NoteRequest> request(const CLIArguments& arguments, const Note& current,
                               const MainHeight& mainHeight) {
    NoteRequest r;
    if (const std::optional<QString> title = arguments.value(QStringLiteral("title")))
        r.title = singleLineTitle(*title);
    if (const std::optional<QString> name = arguments.value(QStringLiteral("color"))) {
        r.color = NoteColor::fromRawValue(*name);
        if (!r.color) {
            QStringList names;
            for (const NoteColor c : NoteColor::allCases())
                names.append(c.rawValue());
            return CLIError::usage(QLatin1String("unknown color \"") + *name +
                                   QLatin1String("\"; one of ") + names.join(QLatin1String(", ")));
        }
    }
    if (std::optional<CLIError> failed = geometry(arguments, current, mainHeight, r))
        return *failed;
    // A text other than true or false gives nothing here, so the field counts as not asked for and
    // no error is raised.
    r.pinned = arguments.boolean(QStringLiteral("pin"));
    r.open = arguments.boolean(QStringLiteral("open"));
    // Only a true value counts, so --no-collapse asks for nothing. When both flags are given,
    // --expand is tested last and wins.
    if (arguments.boolean(QStringLiteral("collapse")) == true)
        r.collapsed = true;
    if (arguments.boolean(QStringLiteral("expand")) == true)
        r.collapsed = false;
    if (const std::optional<QString> text = arguments.value(QStringLiteral("opacity"))) {
        const std::optional<double> opacity = DecimalText::parse(*text);
        // Written as a negated range so that a NaN, for which every comparison is false, would be
        // refused too.
        if (!opacity || !(*opacity >= Note::minimumOpacity && *opacity <= Note::maximumOpacity))
            return CLIError::usage(QStringLiteral("--opacity: a number from 0.15 to 1.0"));
        r.opacity = *opacity;
    }
    // The same pattern as collapse and expand: --this-space wins over --all-spaces.
    if (arguments.boolean(QStringLiteral("all-spaces")) == true)
        r.allSpaces = true;
    if (arguments.boolean(QStringLiteral("this-space")) == true)
        r.allSpaces = false;
    return r;
}

void apply(const NoteRequest& request, Note& note) {
    if (request.title) {
        note.title = *request.title;
        // The heading follows the title so that the two agree. The body is moved through the call
        // and back, which avoids copying a large text.
        note.content = withHeading(*request.title, std::move(note.content));
    }
    if (request.color)
        note.color = *request.color;
    if (request.frame) {
        note.position = NotePoint{request.frame->x(), request.frame->y()};
        note.size = NoteSize{request.frame->width(), request.frame->height()};
    }
    // Size alone leaves the stored position as it is, whereas a frame replaces both.
    if (request.size)
        note.size = NoteSize{request.size->width(), request.size->height()};
    if (request.pinned)
        note.isPinned = *request.pinned;
    if (request.open)
        note.isOpen = *request.open;
    if (request.collapsed)
        note.isCollapsed = *request.collapsed;
    if (request.opacity)
        note.opacity = *request.opacity;
    if (request.allSpaces)
        note.showOnAllSpaces = *request.allSpaces;
    // The outer optional tells whether a reminder was asked for; the inner one is assigned even
    // when empty, which clears the date.
    if (request.reminder)
        note.reminderDate = *request.reminder;
}

// With the title B, a body of an empty line, "# A" and "x" keeps its empty line and gets "# B" in
// place of "# A"; a body of just "x" gets "# B" and an empty line in front.
QString withHeading(const QString& title, QString body) {
    // Only the first non-blank line is looked at and replaced where it lies, so a large body is
    // neither split into lines nor copied.
    for (qsizetype start = 0; start <= body.size();) {
        qsizetype end = body.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = body.size();
        const QStringView line = QStringView(body).sliced(start, end - start);
        if (!LineBreaks::trimmedOfSpacesAndTabs(line).isEmpty()) {
            // The untrimmed line is tested, so an indented heading or one such as "## A" is
            // ordinary text and stays below the new heading.
            if (!line.startsWith(QLatin1String("# ")))
                break;
            body.replace(start, end - start, QLatin1String("# ") + title);
            return body;
        }
        // After a last line without a line break this is one past the size and ends the loop, so
        // an empty or blank body also gets its heading in front.
        start = end + 1;
    }
    return QLatin1String("# ") + title + QLatin1String("\n\n") + body;
}

QString singleLineTitle(const QString& title) {
    QString line = title;
    for (QChar& c : line) {
        // One character gives one space, so the length stays the same and two breaks in a row
        // leave two spaces.
        if (LineBreaks::isLineBreak(c))
            c = u' ';
    }
    return line;
}

std::map<std::string, bool> taken(const NoteRequest& requested, const Note& final) {
    std::map<std::string, bool> map;
    // The bound itself is excluded: with 0.5, a width of 300.4 matches 300 but 300.5 does not.
    const auto near = [](double a, double b, double within) { return std::fabs(a - b) < within; };
    if (requested.title)
        map["title"] = final.title == *requested.title;
    if (requested.color)
        map["color"] = final.color == *requested.color;
    if (requested.frame) {
        const QRectF& f = *requested.frame;
        // A note without a position or size cannot hold the frame, so the entry is false, not
        // missing.
        map["frame"] = final.position && final.size && near(final.position->x, f.x(), 0.5) &&
                       near(final.position->y, f.y(), 0.5) &&
                       near(final.size->width, f.width(), 0.5) &&
                       near(final.size->height, f.height(), 0.5);
    }
    if (requested.size)
        map["size"] = final.size && near(final.size->width, requested.size->width(), 0.5) &&
                      near(final.size->height, requested.size->height(), 0.5);
    if (requested.pinned)
        map["pinned"] = final.isPinned == *requested.pinned;
    if (requested.open)
        map["open"] = final.isOpen == *requested.open;
    if (requested.collapsed)
        map["collapsed"] = final.isCollapsed == *requested.collapsed;
    if (requested.opacity)
        map["opacity"] = near(final.opacity, *requested.opacity, 0.005);
    if (requested.allSpaces)
        map["allSpaces"] = final.showOnAllSpaces == *requested.allSpaces;
    if (requested.reminder) {
        const std::optional<QDateTime>& asked = *requested.reminder;
        const std::optional<QDateTime>& held = final.reminderDate;
        // Two empty values confirm a removal. Two dates agree when less than a second apart in
        // either direction, so a difference in milliseconds alone does not count.
        map["reminder"] =
            (!asked && !held) || (asked && held && std::llabs(asked->msecsTo(*held)) < 1000);
    }
    return map;
}

} // namespace CLIMutations
