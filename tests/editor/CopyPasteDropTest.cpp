/*
 * Drives copy, cut, paste and drag and drop through a real editor view and checks the resulting
 * text, the number of writes and the undo steps. Clipboard tests put data on the application
 * clipboard and press the shortcuts; drop tests send the drag events to the viewport themselves. A
 * mark in a format of the editor's own tells its copies from foreign rich text, which is converted
 * to Markdown. Expected values that depend on locale or converter are computed with the same
 * functions the editor's results are compared against, then backed by fixed fragments.
 */
#include "EditorTestPrinting.h"
#include "EditorTestSupport.h"

#include "editor/BlockquotePaste.h"
#include "editor/CalendarDrop.h"
#include "editor/RichPasteToMarkdown.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

// The MIME type under which a copy carries its mark; the tests expect the value "1" there.
const QString ownType = RichPasteToMarkdown::ownMarkdownType();

QString fixture(const char* name) {
    QFile file(QStringLiteral(PW_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    // EXPECT is used because ASSERT cannot return from a function with a result. An unreadable
    // file therefore fails the test but still yields an empty string.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

class ClipboardTest : public EditorFixture {
protected:
    // The clipboard is shared by the whole process, so what an earlier test left there is dropped
    // first.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    // The clipboard takes ownership of the data, so callers allocate it with new and do not delete
    // it.
    static void setClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }
    static const QMimeData* clipboard() { return QGuiApplication::clipboard()->mimeData(); }
};

// ---- Copy and cut ---------------------------------------------------------------------

TEST_F(ClipboardTest, ACopyHoldsTheNoteTextUnitForUnitAndTheOwnMarkNoHtml) {
    // The no-break space, CRLF and U+2028 are characters that QTextDocument's plain text
    // conversion would replace or normalise, so an exact match shows that the copy comes from the
    // note's own text.
    const QString text = QStringLiteral("one\u00a0two\r\nthree\u2028four");
    open(QStringLiteral("x ") + text + QStringLiteral(" y"));
    // The selection starts behind the two characters "x " and leaves out the trailing " y".
    view()->setSelectedRange({2, text.size()});
    view()->copy();
    EXPECT_EQ(clipboard()->text(), text);
    EXPECT_EQ(clipboard()->data(ownType), QByteArrayLiteral("1"));
    EXPECT_FALSE(clipboard()->hasHtml());
    EXPECT_EQ(writes, 0);
}

TEST_F(ClipboardTest, ACutIsOneStepAndCarriesTheOwnMark) {
    open(QStringLiteral("keep cut keep"));
    // Location 5 and length 4 cover "cut " with its trailing space, so "keep keep" remains.
    view()->setSelectedRange({5, 4});
    QTest::keyClick(view(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(view()->text(), u"keep keep");
    EXPECT_EQ(clipboard()->text(), u"cut ");
    EXPECT_EQ(clipboard()->data(ownType), QByteArrayLiteral("1"));
    EXPECT_EQ(view()->undoHistory().undoCount(), 1);
    EXPECT_EQ(writes, 1);
}

// ---- Paste ----------------------------------------------------------------------------

TEST_F(ClipboardTest, TextCopiedInTheAppPastesPlainWithoutConversion) {
    open(QStringLiteral("source **bold** text"));
    // Covers the eight characters of **bold**, markers included.
    view()->setSelectedRange({7, 8});
    view()->copy();
    // Another program may add HTML to what it puts beside our text: the mark wins.
    auto* data = new QMimeData;
    // The text has to be taken out before setClipboard replaces the object that clipboard()
    // returns here.
    data->setText(clipboard()->text());
    data->setHtml(QStringLiteral("<b>converted</b>"));
    data->setData(ownType, "1");
    setClipboard(data);
    open(QStringLiteral("into "));
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    // The HTML said "converted", so finding the Markdown source proves that it was not used.
    EXPECT_EQ(view()->text(), u"into **bold**");
    EXPECT_EQ(writes, 1);
}

TEST_F(ClipboardTest, HtmlPastesAsMarkdownInOneStep) {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<h1>Plan</h1><p>Buy <b>bread</b> and "
                                 "<a href=\"https://example.com/\">see this</a></p>"
                                 "<ul><li>one</li><li>two</li></ul>"));
    // A plain version lies beside the HTML, as browsers provide it; it lacks every Markdown marker
    // looked for below.
    data->setText(QStringLiteral("Plan Buy bread and see this one two"));
    // The expected text is computed while the test still owns the data, before it is handed to the
    // clipboard.
    const std::optional<QString> markdown = RichPasteToMarkdown::markdown(*data);
    ASSERT_TRUE(markdown.has_value());
    setClipboard(data);
    open(QString());
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    // This shows only that the view inserts what the converter returns. The fragments after it
    // check the conversion itself: heading, bold, link and list.
    EXPECT_EQ(view()->text(), *markdown);
    EXPECT_TRUE(view()->text().contains(u"# Plan"));
    EXPECT_TRUE(view()->text().contains(u"**bread**"));
    EXPECT_TRUE(view()->text().contains(u"[see this](https://example.com/)"));
    EXPECT_TRUE(view()->text().contains(u"- one\n- two"));
    EXPECT_EQ(view()->undoHistory().undoCount(), 1);
    EXPECT_EQ(writes, 1);
}

TEST_F(ClipboardTest, RtfPastesAsMarkdown) {
    QFile rtf(QStringLiteral(PW_TEST_DATA_DIR "/cocoa.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), rtf.readAll());
    // If the RTF were skipped, this text would be pasted, and it holds no ** for the last check to
    // find.
    data->setText(QStringLiteral("plain fallback"));
    const std::optional<QString> markdown = RichPasteToMarkdown::markdown(*data);
    ASSERT_TRUE(markdown.has_value());
    setClipboard(data);
    open(QString());
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view()->text(), *markdown);
    EXPECT_TRUE(view()->text().contains(u"**"));
}

// With Shift held the paste takes the plain text. Three of its four lines start with a bar, which
// is enough for the bars to be removed.
TEST_F(ClipboardTest, PasteAsPlainTextIgnoresHtmlAndTakesQuoteBarsAway) {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>rich</b>"));
    data->setText(QStringLiteral("| one\n| two\n| three\nfour"));
    setClipboard(data);
    open(QString());
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view()->text(), u"one\ntwo\nthree\nfour");
    EXPECT_EQ(writes, 1);
}

// Typing normally gathers into one undo step. The pasted letter must neither join "ab" before it
// nor let "c" join it, which makes three steps: ab, z, c.
TEST_F(ClipboardTest, APlainPasteOfOneCharacterIsAStepOfItsOwn) {
    QGuiApplication::clipboard()->setText(QStringLiteral("z"));
    open(QString());
    QTest::keyClicks(view(), QStringLiteral("ab"));
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(view(), QStringLiteral("c"));
    ASSERT_EQ(view()->text(), u"abzc");
    EXPECT_EQ(view()->undoHistory().undoCount(), 3);
}

struct MarkerRow {
    const char* name;
    const char16_t* line; // the text, the caret at its end
    const char16_t* pasted;
    const char16_t* expected; // the text afterwards
    // A negative location means no selection, and the caret then stays at the end of the text.
    TextRange selection = {-1, 0};
};

void PrintTo(const MarkerRow& row, std::ostream* os) {
    *os << row.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class PasteMarkerTest : public ClipboardTest, public ::testing::WithParamInterface<MarkerRow> {};

TEST_P(PasteMarkerTest, APasteOnALineHoldingOnlyAMarkerDropsThePastedMarker) {
    const MarkerRow& row = GetParam();
    QGuiApplication::clipboard()->setText(QString::fromUtf16(row.pasted));
    open(QString::fromUtf16(row.line));
    // Done after opening, since the range refers to the text just loaded.
    if (row.selection.location >= 0)
        view()->setSelectedRange(row.selection);
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view()->text(), QString::fromUtf16(row.expected));
}

// Only the marker of the first pasted line is dropped: "* milk\n* eggs" on a task line gives "- [
// ] milk\n* eggs". A pasted task loses its box along with the bullet, so the marker already on the
// line decides its kind. Any text on the line, or a selection, turns the rule off and the paste
// goes in as it is.
INSTANTIATE_TEST_SUITE_P(
    Markers, PasteMarkerTest,
    ::testing::Values(
        MarkerRow{"bullet_on_a_bullet_line", u"- ", u"- milk", u"- milk"},
        MarkerRow{"star_on_a_task_line", u"- [ ] ", u"* milk\n* eggs", u"- [ ] milk\n* eggs"},
        MarkerRow{"task_on_a_bullet_line_loses_its_box", u"- ", u"- [ ] milk", u"- milk"},
        MarkerRow{"quote_on_a_quote_line", u"a\n> ", u"> said", u"a\n> said"},
        MarkerRow{"a_line_with_text_keeps_the_pasted_marker", u"- a", u"- b", u"- a- b"},
        MarkerRow{"a_selection_is_replaced_as_pasted", u"- x", u"- b", u"- - b", {2, 1}},
        MarkerRow{"a_plain_line_keeps_it", u"note ", u"- b", u"note - b"}),
    [](const auto& i) { return std::string(i.param.name); });

struct StripRow {
    const char* name;
    const char16_t* text;
    const char16_t* expected;
};

void PrintTo(const StripRow& row, std::ostream* os) {
    *os << row.name;
}

class StripMarkersTest : public ::testing::TestWithParam<StripRow> {};

TEST_P(StripMarkersTest, TakesQuoteBarsAwayFromMostlyQuotedText) {
    EXPECT_EQ(BlockquotePaste::stripMarkers(QString::fromUtf16(GetParam().text)),
              QString::fromUtf16(GetParam().expected));
}

// Three quoted lines of four are enough, two of three are not; blank lines are left out of the
// count, so two of two also pass. The table row has three single-bar lines of four and still stays
// whole, so one line with two bars protects the entire text. A bar counts only at the very start
// of a line, followed by a space or by nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, StripMarkersTest,
    ::testing::Values(StripRow{"three_of_four_lines", u"| a\n| b\n| c\nd", u"a\nb\nc\nd"},
                      StripRow{"two_of_three_lines_stay", u"| a\n| b\nc", u"| a\n| b\nc"},
                      StripRow{"blank_lines_do_not_count", u"| a\n\n  \n| b", u"a\n\n  \nb"},
                      StripRow{"a_bar_alone_becomes_empty", u"| a\n|\n| b", u"a\n\nb"},
                      StripRow{"two_bars_on_a_line_are_a_table", u"| a | b\n| c\n| d\n| e",
                               u"| a | b\n| c\n| d\n| e"},
                      StripRow{"bars_after_leading_spaces_do_not_count", u"  | a\n  | b\n| c",
                               u"  | a\n  | b\n| c"},
                      StripRow{"a_bar_without_a_space_does_not_count", u"|a\n|b\n| c",
                               u"|a\n|b\n| c"},
                      StripRow{"only_blank_lines", u"\n  \n", u"\n  \n"},
                      StripRow{"crlf_lines_keep_their_ends", u"| a\r\n| b\r\n", u"a\r\nb\r\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- Drops ----------------------------------------------------------------------------

class DropTest : public EditorFixture {
protected:
    // Drags `data` onto the character at `position` and drops it, as the platform does.
    void dropAt(qsizetype position, QMimeData& data,
                Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
        // A cursor is used just to find where the character is on screen; the view's own caret
        // does not move.
        QTextCursor at(view()->document());
        at.setPosition(int(position));
        const QPointF point = QRectF(view()->cursorRect(at)).center();
        // Enter, move and drop are sent in the order Qt delivers them, and to the viewport,
        // because that is the widget a scroll area receives drag events through.
        QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &enter);
        QDragMoveEvent move(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &move);
        // Read before the drop, so that the answer to the drag and the answer to the drop can be
        // checked apart.
        dragAccepted = move.isAccepted();
        // The event only points to the data, which stays with the caller. Sending is synchronous,
        // so objects on the stack live long enough.
        QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &drop);
        accepted = drop.isAccepted();
        action = drop.dropAction();
    }
    static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }
    // A file of the test's folder holding `bytes`; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is flushed and closed as it goes out of scope here, so a drop that follows
        // reads the full content.
        return path;
    }

    bool dragAccepted = false;
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
    // Deleted with its files when the fixture ends, so each test has a fresh folder.
    QTemporaryDir folder;
};

struct UrlDropRow {
    const char* name;
    QStringList urls;
    const char16_t* dragText; // null: none
    const char16_t* expected; // dropped between "before " and " after"
};

void PrintTo(const UrlDropRow& row, std::ostream* os) {
    *os << row.name;
}

class UrlDropTest : public DropTest, public ::testing::WithParamInterface<UrlDropRow> {};

TEST_P(UrlDropTest, DroppedUrlsBecomeOneLinkPerLineAtTheDropPoint) {
    const UrlDropRow& row = GetParam();
    // The text has two spaces, and position 7 lies between them, so the link gets one on either
    // side.
    open(QStringLiteral("before  after"));
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& url : row.urls)
        urls << QUrl(url);
    data.setUrls(urls);
    // Without a text in the row, no title is set and the label has to come from the URL.
    if (row.dragText)
        data.setText(QString::fromUtf16(row.dragText));
    dropAt(7, data);
    EXPECT_EQ(view()->text(), QStringLiteral("before ") + QString::fromUtf16(row.expected) +
                                  QStringLiteral(" after"));
    EXPECT_TRUE(dragAccepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction); // never a move of what was dragged
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(view()->undoHistory().undoCount(), 1);
}

// A single URL is labelled with the first non-blank line of the drag text, trimmed. If that is
// missing or just repeats the URL, the host is used, and a URL without a host labels itself. With
// two URLs the drag text is ignored, since it cannot be assigned to one of them. A bare closing
// parenthesis could end a Markdown link target early, hence %28 and %29.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlDropTest,
    ::testing::Values(UrlDropRow{"two_urls_are_labelled_with_their_hosts",
                                 {"https://www.example.com/a?b=1", "http://docs.example.org/guide"},
                                 u"Some page",
                                 u"[www.example.com](https://www.example.com/a?b=1)\n"
                                 u"[docs.example.org](http://docs.example.org/guide)"},
                      UrlDropRow{"one_url_with_a_title_takes_its_first_line",
                                 {"https://example.com/article"},
                                 u"\n  A [good] article\nsecond line \n",
                                 u"[A [good] article](https://example.com/article)"},
                      UrlDropRow{"one_url_whose_text_is_the_url_takes_the_host",
                                 {"https://example.com/article"},
                                 u"https://example.com/article",
                                 u"[example.com](https://example.com/article)"},
                      UrlDropRow{"one_url_without_text_takes_the_host",
                                 {"https://example.com/article"},
                                 nullptr,
                                 u"[example.com](https://example.com/article)"},
                      UrlDropRow{"a_url_without_host_is_its_own_label",
                                 {"mailto:someone@example.com"},
                                 nullptr,
                                 u"[mailto:someone@example.com](mailto:someone@example.com)"},
                      UrlDropRow{
                          "parentheses_in_the_target_are_encoded_so_the_link_stays_whole",
                          {"https://en.wikipedia.org/wiki/Foo_(bar)"},
                          nullptr,
                          u"[en.wikipedia.org](https://en.wikipedia.org/wiki/Foo_%28bar%29)"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DropTest, AFileIsLabelledWithItsNameAndTargetsItsEncodedUrl) {
    // The space in the name tells label and target apart: the label keeps it and the target needs
    // %20.
    const QString path = writeFile(QStringLiteral("my notes.txt"), {});
    open(QString());
    QMimeData data;
    data.setUrls({fileUrl(path)});
    dropAt(0, data);
    const QString folderPath = QDir(folder.path()).absolutePath();
    // The expected target joins the folder path unencoded, which is right only while the path
    // holds no space, so the test stops here otherwise.
    ASSERT_FALSE(folderPath.contains(u' '));
    EXPECT_EQ(view()->text(), QStringLiteral("[my notes.txt](file://") + folderPath +
                                  QStringLiteral("/my%20notes.txt)"));
}

TEST_F(DropTest, ACalendarFileWithAnEventIsLabelledWithTheEvent) {
    const QString path = writeFile(QStringLiteral("review.ics"), fixture("review.ics").toUtf8());
    const auto event = CalendarDrop::parse(fixture("review.ics"));
    ASSERT_TRUE(event.has_value());
    // Default locale and system time zone are used so that the expected label fits the machine the
    // test runs on.
    const QString label = CalendarDrop::label(*event, QLocale(), QTimeZone::systemTimeZone());
    open(QString());
    QMimeData data;
    data.setUrls({fileUrl(path)});
    dropAt(0, data);
    EXPECT_EQ(view()->text(), u'[' + label + QStringLiteral("](") +
                                  fileUrl(path).toString(QUrl::FullyEncoded) + u')');
    // The comparison above uses the same label function on both sides; this fixed start checks
    // what it writes, up to the part that depends on locale and zone.
    EXPECT_TRUE(view()->text().startsWith(u"[Design review (Q1), with the team, "));
}

// The drag text holds a complete event, yet the file name becomes the label. A readable file
// without an event does not fall back to the drag text.
TEST_F(DropTest, ACalendarFileWithoutAnEventFallsBackToItsName) {
    const QString path = writeFile(QStringLiteral("empty.ics"), "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
    open(QString());
    QMimeData data;
    data.setUrls({fileUrl(path)});
    data.setText(fixture("review.ics")); // the file was read: its text decides
    dropAt(0, data);
    EXPECT_EQ(view()->text(),
              QStringLiteral("[empty.ics](") + fileUrl(path).toString(QUrl::FullyEncoded) + u')');
}

TEST_F(DropTest, ACalendarFileThatIsNotUtf8IsUnreadableAndTheDragTextDecides) {
    // The byte e9 opens a three-byte sequence in UTF-8, but a line break follows it, so the
    // content cannot be decoded.
    const QString path =
        writeFile(QStringLiteral("latin.ics"), "BEGIN:VEVENT\nSUMMARY:Caf\xe9\nEND:VEVENT\n");
    open(QString());
    QMimeData data;
    data.setUrls({fileUrl(path)});
    data.setText(QStringLiteral("BEGIN:VEVENT\nSUMMARY:From the drag\nEND:VEVENT\n"));
    dropAt(0, data);
    // Had the file been decoded leniently, the label would start with its own summary instead.
    EXPECT_TRUE(view()->text().startsWith(u"[From the drag]("));
}

TEST_F(DropTest, ICalendarTextWithoutAUrlBecomesTheBareLabel) {
    open(QStringLiteral("at: "));
    QMimeData data;
    // The event has a date without a time and, having come as text, no URL to link to.
    data.setText(QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Dentist\n"
                                "DTSTART;VALUE=DATE:20260402\nEND:VEVENT\nEND:VCALENDAR\n"));
    const auto event = CalendarDrop::parse(data.text());
    ASSERT_TRUE(event.has_value());
    dropAt(4, data);
    EXPECT_EQ(view()->text(),
              QStringLiteral("at: ") +
                  CalendarDrop::label(*event, QLocale(), QTimeZone::systemTimeZone()));
    // A bracket would mean that the label had been wrapped in a link.
    EXPECT_FALSE(view()->text().contains(u'['));
}

// A paste would remove both bars, since all lines are quoted, or convert the HTML. A drop does
// neither and inserts the text at position 2, between the space and the b.
TEST_F(DropTest, PlainTextIsDroppedAsItComesNotThroughThePaste) {
    open(QStringLiteral("a b"));
    QMimeData data;
    data.setText(QStringLiteral("| quoted\n| text"));
    data.setHtml(QStringLiteral("<b>rich</b>"));
    dropAt(2, data, Qt::CopyAction);
    EXPECT_EQ(view()->text(), u"a | quoted\n| textb");
    EXPECT_EQ(writes, 1);
}

// Only the text is checked here, not whether the drag or the drop was accepted.
TEST_F(DropTest, AReadOnlyViewTakesNoLinks) {
    open(QStringLiteral("text"));
    view()->setReadOnly(true);
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.com/"))});
    dropAt(0, data);
    EXPECT_EQ(view()->text(), u"text");
}

} // namespace
