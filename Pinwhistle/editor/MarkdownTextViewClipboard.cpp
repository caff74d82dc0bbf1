// The text view's copy, paste and drop.
#include "editor/MarkdownTextView.h"

#include "editor/BlockquotePaste.h"
#include "editor/CalendarDrop.h"
#include "editor/DocumentText.h"
#include "editor/PasteListMarker.h"
#include "editor/RichPasteToMarkdown.h"
#include "editor/TextCharacters.h"

#include <QClipboard>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

namespace {

// A plain, case-sensitive substring test that spares ordinary text the parser. An event block
// without its surrounding calendar counts too; CalendarDrop::parse still decides whether there is
// an event.
bool mentionsCalendar(const QString& text) {
    return text.contains(QStringLiteral("BEGIN:VCALENDAR")) ||
           text.contains(QStringLiteral("BEGIN:VEVENT"));
}

// The label follows the user's locale and the system's time zone, so the same event can read
// differently on another machine. None when the text does not parse as an event.
std::optional<QString> eventLabel(const QString& text) {
    const std::optional<CalendarDrop::Event> event = CalendarDrop::parse(text);
    if (!event)
        return std::nullopt;
    return CalendarDrop::label(*event, QLocale(), QTimeZone::systemTimeZone());
}

// The whole file as UTF-8; none when it cannot be read or is not valid UTF-8.
std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading fails midway, so the error is looked up
    // afterwards and a partial file is dropped.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless, because the whole file comes in one call: a character cut off at the end counts
    // as an error instead of waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The target of a dropped link: its absolute text, with the parentheses a Markdown link
// would end at percent-encoded.
QString linkTarget(const QUrl& url) {
    QString target = url.toString(QUrl::FullyEncoded);
    // Full encoding leaves parentheses as they are, since a URL may hold them. A path ending in
    // "a(b)" becomes "a%28b%29", and the link's own ")" stays the first one.
    target.replace(u'(', QStringLiteral("%28"));
    target.replace(u')', QStringLiteral("%29"));
    return target;
}

// Works on its own copy and swaps one character for one, so the length and the offsets stay the
// same.
QString withoutStandIns(QString text) {
    // The stand-ins are this view's own; pasted ones become replacement characters.
    for (QChar& c : text) {
        if (DocumentText::isStandIn(c))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Copy

QMimeData* MarkdownTextView::createMimeDataFromSelection() const {
    // The note's own text, unit for unit, and the mark that keeps a paste in the app plain.
    // No HTML: the styling is not content.
    auto* data = new QMimeData; // owned by the caller
    const TextRange selection = selectedRange();
    data->setText(m_text.mid(selection.location, selection.length));
    data->setData(RichPasteToMarkdown::ownMarkdownType(), QByteArrayLiteral("1"));
    return data;
}

// ---------------------------------------------------------------------------------------
// Paste

void MarkdownTextView::pasteAsPlainText() {
    // paste() reads the clipboard and calls insertFromMimeData before it returns, so the mode need
    // only hold for that call; the earlier value then comes back.
    const MimeInsertion before = m_insertion;
    m_insertion = MimeInsertion::plainPaste;
    paste();
    m_insertion = before;
}

// Data with URLs is accepted whatever the base class says of it, so dragged files and links get as
// far as dropEvent, which turns them into Markdown.
bool MarkdownTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source && (source->hasUrls() || QTextEdit::canInsertFromMimeData(source));
}

// Qt calls this one function for pastes and for its own drops, with nothing to tell them apart;
// m_insertion, set around the call, says which it is.
void MarkdownTextView::insertFromMimeData(const QMimeData* source) {
    if (!source)
        return;
    switch (m_insertion) {
    case MimeInsertion::paste:
        // Rich content gets the first try. When it gives no Markdown, the paste takes the same
        // plain route as pasteAsPlainText.
        if (const std::optional<QString> markdown = RichPasteToMarkdown::markdown(*source)) {
            insertPaste(*markdown);
            return;
        }
        pastePlainText(*source);
        return;
    case MimeInsertion::plainPaste:
        pastePlainText(*source);
        return;
    // This route skips insertPaste: quote and list markers stay, and no undo boundary is set here.
    case MimeInsertion::drop:
        // The platform's own drop, at the cursor it placed: the plain text as it comes.
        if (source->hasText() && !isReadOnly())
            textCursor().insertText(DocumentText::fromNote(withoutStandIns(source->text())));
        return;
    }
}

// Quote markers are stripped on this route alone; Markdown converted from rich content reaches
// insertPaste as it is.
void MarkdownTextView::pastePlainText(const QMimeData& source) {
    if (source.hasText())
        insertPaste(BlockquotePaste::stripMarkers(source.text()));
}

void MarkdownTextView::insertPaste(QString text) {
    if (isReadOnly())
        return;
    // Done before DocumentText::fromNote below, so that it touches what came from outside and not
    // what fromNote yields.
    text = withoutStandIns(std::move(text));
    const TextRange selection = selectedRange();
    if (selection.length == 0) {
        // On a line that holds nothing but a marker, the pasted text's own marker goes.
        const TextRange line = MarkdownStyler::lineRangeAround(m_text, selection);
        QString lineText = m_text.mid(line.location, line.length);
        // The line's range includes its break, which has to go before the line can equal a bare
        // marker.
        if (lineText.endsWith(u'\n'))
            lineText.chop(1);
        const auto& markers = PasteListMarker::markers();
        if (std::find(markers.begin(), markers.end(), lineText) != markers.end()) {
            // With "- " as a marker, pasting "- milk" on a line that holds just "- " leaves "-
            // milk", not "- - milk". The pasted marker may differ from the line's; the first match
            // in the list is removed, once.
            for (const QString& prefix : markers) {
                if (TextCharacters::hasPrefix(text, prefix)) {
                    text.remove(0, prefix.size());
                    break;
                }
            }
        }
    }
    // A boundary on both sides makes the paste an undo step of its own, apart from the typing
    // around it.
    m_undo.breakMerging();
    textCursor().insertText(DocumentText::fromNote(text));
    m_undo.breakMerging();
    ensureCursorVisible();
}

// Inserts through a separate cursor, so selected text is not replaced, and neither adapts markers
// nor scrolls. The position is passed on as given; dropEvent takes it from cursorForPosition,
// which stays inside the document.
void MarkdownTextView::insertAt(qsizetype position, const QString& text) {
    if (isReadOnly())
        return;
    m_undo.breakMerging();
    rangeCursor(position, position).insertText(DocumentText::fromNote(withoutStandIns(text)));
    m_undo.breakMerging();
}

// ---------------------------------------------------------------------------------------
// Drop

std::optional<QString> MarkdownTextView::calendarLabel(const QUrl& url,
                                                       const std::optional<QString>& dragText) {
    // Either the scheme or the file extension marks a calendar link. Both are lowercased to match
    // the lists, so "Plan.ICS" is looked up as "ics".
    const bool calendarScheme = CalendarDrop::calendarSchemes().contains(url.scheme().toLower());
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (!calendarScheme && !CalendarDrop::calendarExtensions().contains(extension))
        return std::nullopt;
    if (url.isLocalFile()) {
        // A file that can be read settles the matter: if it holds no event, the drag's text is not
        // tried. An unreadable file, or one that is not UTF-8, goes on to that text.
        if (const std::optional<QString> contents = readUtf8(url.toLocalFile()))
            return eventLabel(*contents);
    }
    if (dragText && mentionsCalendar(*dragText))
        return eventLabel(*dragText);
    return std::nullopt;
}

// Gives one Markdown link per URL, each on its own line, or an event's label for calendar text
// without URLs. None tells dropEvent to leave the drop to the base class.
std::optional<QString> MarkdownTextView::droppedText(const QMimeData& source) {
    const QList<QUrl> urls = source.urls();
    if (!urls.isEmpty()) {
        std::optional<QString> dragText;
        if (source.hasText() && !source.text().isEmpty())
            dragText = source.text();
        QStringList lines;
        for (const QUrl& url : urls) {
            const QString absolute = url.toString(QUrl::FullyEncoded);
            QString label;
            // The label's sources are tried from most to least specific: the event, the file's
            // name, the host, the drag's text.
            if (const std::optional<QString> event = calendarLabel(url, dragText)) {
                label = *event;
            } else if (url.scheme() == u"file") {
                label = url.fileName();
            } else if (!dragText || *dragText == absolute || urls.size() > 1) {
                label = url.host().isEmpty() ? absolute : url.host();
            } else {
                // Trimmed before the cut, so that a leading line break does not leave an empty
                // label. The first line is kept; without a break, lineEnd is the full length and
                // nothing is cut.
                label = TextCharacters::trimmedAll(*dragText).toString();
                const qsizetype lineEnd =
                    std::find_if(label.begin(), label.end(),
                                 [](QChar c) { return TextCharacters::isLineBreak(c); }) -
                    label.begin();
                label.truncate(lineEnd);
            }
            lines.append(u'[' + label + QStringLiteral("](") + linkTarget(url) + u')');
        }
        return lines.join(u'\n');
    }
    if (source.hasText()) {
        const QString text = source.text();
        if (mentionsCalendar(text)) {
            // Text that mentions a calendar but does not parse falls through to none and is
            // dropped as ordinary text.
            if (const std::optional<QString> label = eventLabel(text))
                return label;
        }
    }
    return std::nullopt;
}

void MarkdownTextView::dropEvent(QDropEvent* event) {
    m_dropCaret = -1;
    viewport()->update();
    const QMimeData* source = event->mimeData();
    if (source && !isReadOnly()) {
        if (const std::optional<QString> text = droppedText(*source)) {
            // The drop caret goes; the links land at the drop point, the selection stays.
            QDragLeaveEvent leave;
            // Called directly because the base class does not see this drop, yet still has the
            // state of the drag to clear.
            QTextEdit::dragLeaveEvent(&leave);
            insertAt(cursorForPosition(event->position().toPoint()).position(), *text);
            // Never a move: the dragged files and links stay where they are.
            event->setDropAction(event->possibleActions().testFlag(Qt::CopyAction)
                                     ? Qt::CopyAction
                                     : Qt::LinkAction);
            event->accept();
            return;
        }
    }
    // For everything else, and for a read-only view, the base class handles the drop; the mode
    // sends its call to insertFromMimeData down the drop branch.
    const MimeInsertion before = m_insertion;
    m_insertion = MimeInsertion::drop;
    QTextEdit::dropEvent(event);
    m_insertion = before;
}
