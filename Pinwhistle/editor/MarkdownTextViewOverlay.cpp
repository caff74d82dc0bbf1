// The text view's overlay: its geometry from the text and the layout, hover and cursors,
// clicks on copy buttons, swatches, links and checkboxes, the flash and the swatch menu.
#include "editor/MarkdownTextView.h"

#include "editor/CaretLine.h"
#include "editor/ColorFormats.h"
#include "editor/LineMarker.h"
#include "editor/MarkdownRegex.h"
#include "editor/PlainURLDetector.h"
#include "editor/TextCharacters.h"
#include "store/NoteColor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using MarkdownStyler::lineRangeAround;

// One laid-out line that a range of characters reaches, in document coordinates.
struct Fragment {
    QRectF line;   // the whole line
    QRectF used;   // the part of the line its text uses
    QRectF glyphs; // the part the range covers
};

// Every line fragment of the characters [from, to): a line's break counts as a character of
// its last line, so an empty line inside the range is a fragment too.
void forEachFragment(const QTextDocument& document, qsizetype from, qsizetype to,
                     const std::function<void(const Fragment&)>& visit) {
    // An empty range visits nothing; callers see that as zero fragments.
    if (to <= from)
        return;
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.findBlock(int(from)); block.isValid() && block.position() < to;
         block = block.next()) {
        const QTextLayout* lines = block.layout();
        // Line positions count from the block's corner; adding this origin turns them into
        // document coordinates.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const qsizetype base = block.position();
        const bool hasBreak = block.next().isValid();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qsizetype start = base + line.textStart();
            const qsizetype end = start + line.textLength();
            // Block "abc" at 10 with a break after it has end 13 and reach 14, so the range [13,
            // 14), the break alone, still gets a fragment. The last block has no break to count.
            const qsizetype reach = end + (i == lines->lineCount() - 1 && hasBreak ? 1 : 0);
            const qsizetype a = std::max(from, start);
            const qsizetype b = std::min(to, reach);
            if (a >= b)
                continue;
            const double x1 = line.cursorToX(int(a - base));
            // A break has no width of its own, so the right edge stops at the line's text. A
            // fragment that is nothing but a break has zero glyph width, and callers fall back to
            // the used width.
            const double x2 = line.cursorToX(int(std::min(b, end) - base));
            const double top = origin.y() + line.y();
            // In right-to-left text the range's end lies left of its start, hence the smaller x
            // and the absolute width.
            visit({QRectF(origin.x() + line.x(), top, line.width(), line.height()),
                   QRectF(origin.x() + line.naturalTextRect().x(), top, line.naturalTextWidth(),
                          line.height()),
                   QRectF(origin.x() + std::min(x1, x2), top, std::abs(x2 - x1), line.height())});
        }
    }
}

// The laid-out line holding a character, and the block's origin.
struct LinePlace {
    // Invalid by default, which is how placeOf reports that there is no such line; callers test it
    // before using the other fields.
    QTextLine line;
    QPointF origin;
    qsizetype blockStart = 0;
    int blockNumber = -1;
};

// cursorToX counts from the start of the block, so callers subtract blockStart from a text
// position first.
LinePlace placeOf(const QTextDocument& document, qsizetype position) {
    const QTextBlock block = document.findBlock(int(position));
    if (!block.isValid() || !block.layout())
        return {};
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    return {block.layout()->lineForTextPosition(int(position - block.position())), origin,
            block.position(), block.blockNumber()};
}

// The font the styling gives a character: its line's layout formats over the body font.
QFont fontAt(const QTextDocument& document, qsizetype position, const QFont& body) {
    const QTextBlock block = document.findBlock(int(position));
    if (!block.isValid() || !block.layout())
        return body;
    const int offset = int(position - block.position());
    QFont font = body;
    // Ranges may overlap, and the last one that names a font family wins. Ranges that set just a
    // colour, say, leave the font alone.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length &&
            range.format.hasProperty(QTextFormat::FontFamilies))
            font = range.format.font();
    }
    return font;
}

// Ranges that merely touch do not intersect: [0, 3) and [3, 5) share no character. An empty range
// intersects nothing.
bool intersectsAny(const TextRange& range, const std::vector<TextRange>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const TextRange& r) { return range.intersectionLength(r) > 0; });
}

double roundHalfAway(double v) {
    return std::round(v);
}

// A target as a URL the way a strict parser takes it; none when it is not one.
std::optional<QUrl> urlOf(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing refuses what the tolerant mode would repair: "my file.html" is no URL because
    // of its space.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The swatch menu draws each item's value after its label, in the secondary text colour and a
// small monospaced font; the item's text (label, three spaces, value) is what it says.
class SwatchMenuStyle : public QProxyStyle {
public:
    // Also what marks an item as one of these: text without it is drawn and measured by the base
    // style. colorMenu builds its items with the same constant.
    static constexpr QStringView separator = u"   ";

    // Drawing and measuring both take the font from here, so the width reserved for a value is the
    // width it is drawn with.
    static QFont valueFont() {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
        return font;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const qsizetype split = item ? item->text.indexOf(separator) : -1;
        if (element != CE_MenuItem || split < 0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The base style gets a copy whose text ends before the separator. It draws background,
        // highlight and label as usual, and the value is painted over the free right side.
        QStyleOptionMenuItem label = *item;
        label.text = item->text.left(split);
        QProxyStyle::drawControl(element, &label, painter, widget);
        const QString value = item->text.mid(split + separator.size());
        const bool selected = item->state.testFlag(State_Selected);
        QColor color =
            item->palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        if (selected)
            color.setAlphaF(0.75f);
        // The painter is shared with whatever is drawn next, so its font and pen are put back
        // afterwards.
        painter->save();
        painter->setFont(valueFont());
        painter->setPen(color);
        painter->drawText(item->rect.adjusted(0, 0, -rightMargin, 0),
                          Qt::AlignRight | Qt::AlignVCenter, value);
        painter->restore();
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const qsizetype split = item ? item->text.indexOf(separator) : -1;
        if (type != CT_MenuItem || split < 0)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionMenuItem label = *item;
        label.text = item->text.left(split);
        const QFontMetrics labelMetrics(item->font);
        // The base style measures the label alone, adding its own margins; the height is kept as
        // given.
        const QSize labelSize(labelMetrics.horizontalAdvance(label.text), size.height());
        QSize result = QProxyStyle::sizeFromContents(type, &label, labelSize, widget);
        const QFontMetrics valueMetrics(valueFont());
        // Room for the value comes on top: with a separator 9 wide, a value 50 wide and the margin
        // of 12, the item grows by 71. The separator keeps label and value apart in the widest
        // item.
        result.rwidth() +=
            labelMetrics.horizontalAdvance(separator.toString()) +
            valueMetrics.horizontalAdvance(item->text.mid(split + separator.size())) + rightMargin;
        return result;
    }

private:
    static constexpr int rightMargin = 12;
};

} // namespace

// The overlay keeps its rectangles in document coordinates, so mouse positions pass through here
// first. Scrolled down by 200, a click at (10, 30) is at (10, 230).
QPointF MarkdownTextView::documentPoint(const QPointF& viewportPoint) const {
    return viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Scans again when the text's generation has changed, so scrolling and caret moves reuse the
// result. The reference is to a member that the next rescan overwrites.
const MarkdownTextView::WholeTextScan& MarkdownTextView::wholeTextScan() {
    if (m_scan.generation == m_textGeneration)
        return m_scan;
    m_scan = WholeTextScan();
    m_scan.generation = m_textGeneration;
    for (const QRegularExpressionMatch& match :
         MarkdownRegex::matchAll(MarkdownRegex::fencedBody(), m_text)) {
        // Fences are matched in the whole text, since a part that begins inside one would pair its
        // closing line as an opening. The captured content is what the copy button puts on the
        // clipboard.
        m_scan.fences.push_back(
            {TextRange{match.capturedStart(), match.capturedLength()}, match.captured(1)});
    }
    m_scan.bareAddresses = PlainURLDetector::matches(m_text);
    m_scan.hexes = HexColorDetector::matches(m_text);
    return m_scan;
}

// The characters on screen plus one viewport height above and below, widened to whole lines so
// that line-based patterns see complete lines.
TextRange MarkdownTextView::overlayCharacterScope() const {
    const double height = viewport()->height();
    if (height <= 0 || m_text.isEmpty())
        return {0, 0};
    const double visibleTop = verticalScrollBar()->value();
    const QTextDocument* doc = document();
    const QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The block at a height: the last one whose top lies at or above it.
    const auto blockAt = [&](double y) {
        int low = 0;
        int high = doc->blockCount() - 1;
        while (low < high) {
            // Rounded up, so that with two candidates left the upper one is tested and the search
            // cannot stall. A height above the first block gives block 0.
            const int middle = (low + high + 1) / 2;
            if (layout->blockBoundingRect(doc->findBlockByNumber(middle)).top() <= y)
                low = middle;
            else
                high = middle - 1;
        }
        return doc->findBlockByNumber(low);
    };
    // With the view scrolled to 500 and 400 high, the scope runs from the block at 100 to the
    // block at 1300.
    const QTextBlock first = blockAt(visibleTop - height);
    const QTextBlock last = blockAt(visibleTop + 2 * height);
    const qsizetype from = first.position();
    // A block's length counts its separator, which the subtraction takes off again; the last
    // block's separator has no character in the note.
    const qsizetype to = std::min<qsizetype>(last.position() + last.length() - 1, m_text.size());
    return lineRangeAround(m_text, {from, std::max<qsizetype>(0, to - from)});
}

void MarkdownTextView::recomputeLinkBadgeOverlayGeometry() {
    m_overlayStale = false;
    LinkBadgeOverlay& overlay = m_overlay;
    const QRect bounds = viewport()->rect();
    overlay.textColor = editorTextColor();
    const SRGBColor note = noteColorRef.paletteColor();
    overlay.noteNSColor = QColor::fromRgbF(float(note.red), float(note.green), float(note.blue));
    // Cleared before the length check, so that a text grown past the limit leaves no old
    // rectangles on screen or under the mouse.
    overlay.clearGeometry();
    const qsizetype length = m_text.size();
    if (length > MarkdownStyler::styledLengthLimit)
        return;

    const WholeTextScan& scan = wholeTextScan();
    const TextRange scope = overlayCharacterScope();
    const QString scopeText = m_text.mid(scope.location, scope.length);
    const QTextDocument& doc = *document();
    // Until an environment has been set, the document's default font stands in for the styled body
    // font.
    const QFont bodyFont =
        m_environment ? m_fonts[int(MarkdownStyler::FontRole::body)] : document()->defaultFont();
    const double lineHeight =
        m_bodyMetrics ? m_bodyMetrics->lineSpacing() : QFontMetricsF(bodyFont).lineSpacing();
    const qsizetype caret = selectedRange().location;
    // Matches found in the scope's text count from its start; this moves them to positions in the
    // whole note. Results of wholeTextScan already are such positions and must not go through
    // here.
    const auto inScope = [&](const QRegularExpressionMatch& match, int group = 0) {
        return TextRange{scope.location + match.capturedStart(group), match.capturedLength(group)};
    };
    // Code is shown as code: no badge, box, rule or bar over it.
    std::vector<TextRange> fenced;
    for (const WholeTextScan::Fence& fence : scan.fences)
        fenced.push_back(fence.range);
    std::vector<TextRange> inlineCode;
    // Backticks inside a fenced block are part of its code and get no box of their own.
    for (const QRegularExpressionMatch& match :
         MarkdownRegex::matchAll(MarkdownRegex::inlineCode(), scopeText)) {
        if (!intersectsAny(inScope(match), fenced))
            inlineCode.push_back(inScope(match));
    }
    const auto isCode = [&](const TextRange& range) {
        return intersectsAny(range, fenced) || intersectsAny(range, inlineCode);
    };

    // Badges, one per line fragment; every fragment of one link shares its group.
    int group = 0;
    const auto addBadges = [&](TextRange range, const std::optional<QUrl>& url, bool iconAllowed,
                               bool editing) {
        bool directory = false;
        // The directory test goes to the file system, and the geometry is computed often, so the
        // answer is cached by path.
        if (url && url->scheme() == u"file") {
            const QString path = url->path();
            auto cached = fileDirCache.constFind(path);
            if (cached == fileDirCache.constEnd())
                cached = fileDirCache.insert(path, QFileInfo(path).isDir());
            directory = *cached;
        }
        int fragment = 0;
        forEachFragment(doc, range.location, range.end(), [&](const Fragment& f) {
            // A fragment without glyph width takes the width of the line's text instead.
            const double width = f.glyphs.width() > 0 ? f.glyphs.width() : f.used.width();
            // Four units wider on both sides and 1.5 higher than the text: glyphs at x 40 and 100
            // wide give a badge at 36, 108 wide.
            overlay.badgeRects.emplace_back(f.glyphs.x() - 4, f.used.y() - 1.5, width + 8,
                                            lineHeight + 2);
            // These lists run in parallel: the same index in them describes one badge. An entry
            // added to one needs an entry in the others, or badgeAt pairs a rectangle with another
            // link's data.
            overlay.badgeURLs.push_back(url);
            // A link wrapped over several lines shows its icon on the first of them.
            overlay.badgeHasIcon.push_back(iconAllowed && fragment == 0);
            overlay.badgeIsEditing.push_back(editing);
            overlay.badgeIsDirectory.push_back(directory);
            overlay.badgeGroupIDs.push_back(group);
            ++fragment;
        });
        // The number moves on when something was laid out, so a link without fragments uses up no
        // group.
        if (fragment > 0)
            ++group;
    };
    for (const QRegularExpressionMatch& match :
         MarkdownRegex::matchAll(MarkdownRegex::link(), scopeText)) {
        const TextRange whole = inScope(match);
        if (isCode(whole))
            continue;
        // On the caret's line the link is shown as its source text, so its badge is marked as
        // being edited and gets no icon.
        const bool editing = CaretLine::contains(caret, lineRangeAround(m_text, whole), m_text);
        TextRange label = inScope(match, 1);
        // Off the caret line the hidden "[" holds the room for the icon.
        if (!editing && label.location > 0) {
            // For a "[docs](…)" link at position 5 the label covers 6 to 10; it now begins at 5,
            // with its end unchanged.
            --label.location;
            ++label.length;
        }
        addBadges(label, urlOf(match.captured(2)), !editing, editing);
    }
    // These come from the whole text, so those outside the scope are skipped here. They get no
    // icon: an address has no hidden bracket to make room for one.
    for (const TextRange& address : scan.bareAddresses) {
        if (address.intersectionLength(scope) > 0 && !isCode(address))
            addBadges(address, urlOf(m_text.mid(address.location, address.length)), false, false);
    }

    // Fenced blocks: as wide as their widest line, with a copy button in the corner.
    for (const WholeTextScan::Fence& fence : scan.fences) {
        if (fence.range.intersectionLength(scope) <= 0)
            continue;
        QRectF united;
        double widest = 0;
        double leftmost = std::numeric_limits<double>::max();
        // Takes the bounds of the block's lines and, apart from them, the greatest width and the
        // leftmost start. Blank lines count through the fallback to the used width.
        forEachFragment(doc, fence.range.location, fence.range.end(), [&](const Fragment& f) {
            const double width = f.glyphs.width() < 1 ? f.used.width() : f.glyphs.width();
            const QRectF rect(f.glyphs.x(), f.glyphs.y(), width,
                              std::min(lineHeight, f.glyphs.height()));
            // The first rectangle replaces the null one.
            united = united.isNull() ? rect : united.united(rect);
            widest = std::max(widest, width);
            leftmost = std::min(leftmost, f.glyphs.x());
        });
        if (united.isNull())
            continue;
        // setWidth keeps the left edge where it is, so it has to follow setLeft, which moves that
        // edge and keeps the right one.
        united.setLeft(leftmost);
        united.setWidth(widest);
        const QRectF rect = united.adjusted(-4, -2, 4, 2);
        overlay.codeRects.push_back(rect);
        // The button is 18 square and sits 4 in from the top and right edges of the padded box:
        // starting at right minus 22, it ends at right minus 4.
        overlay.codeCopyButtons.push_back(
            {QRectF(rect.right() - 22, rect.top() + 4, 18, 18), fence.content});
    }
    // Inline code that wraps gets a box per line, 2 wider on both sides.
    for (const TextRange& code : inlineCode) {
        forEachFragment(doc, code.location, code.end(), [&](const Fragment& f) {
            const double width = f.glyphs.width() < 1 ? f.used.width() : f.glyphs.width();
            overlay.codeRects.emplace_back(f.glyphs.x() - 2, f.glyphs.y(), width + 4,
                                           std::min(lineHeight, f.glyphs.height()));
        });
    }

    // Checkboxes over the hidden brackets of task markers.
    for (const QRegularExpressionMatch& match :
         MarkdownRegex::matchAll(MarkdownRegex::checkboxParts(), scopeText)) {
        if (intersectsAny(inScope(match), fenced))
            continue;
        // The first group of the pattern begins at the opening bracket.
        const qsizetype bracket = inScope(match, 1).location;
        // With the bracket at 10, a caret at 11 or 12 hides the box; at 10 or 13 it stays.
        if (bracket < caret && caret < bracket + 3)
            continue; // the brackets show as text while the caret is between them
        const LinePlace place = placeOf(doc, bracket);
        if (!place.line.isValid())
            continue;
        const QFontMetricsF metrics(fontAt(doc, bracket, bodyFont));
        // The box is as wide as "[x]" in the font the bracket really has, so it covers the hidden
        // text. A mark other than a space counts as ticked.
        overlay.checkboxes.push_back(
            {QRectF(place.origin.x() + place.line.cursorToX(int(bracket - place.blockStart)),
                    place.origin.y() + place.line.y(),
                    metrics.horizontalAdvance(QStringLiteral("[x]")), metrics.lineSpacing()),
             match.captured(2) != u" "});
    }

    // Swatches in the room the styling leaves after each colour literal.
    const double cell = roundHalfAway(lineHeight + 2);
    for (const HexColorDetector::Match& hex : scan.hexes) {
        if (hex.range.intersectionLength(scope) <= 0)
            continue;
        // The swatch belongs to the literal's last character, whose line may be another one than
        // the first character's when the literal wraps.
        const qsizetype last = hex.range.end() - 1;
        const LinePlace end = placeOf(doc, last);
        const LinePlace start = placeOf(doc, hex.range.location);
        if (!end.line.isValid() || !start.line.isValid())
            continue;
        const double endX = end.origin.x() + end.line.cursorToX(int(last + 1 - end.blockStart));
        // Both must agree, because line numbers start again in every block. For a wrapped literal
        // the background starts at the left edge of its last line.
        const bool oneLine = start.blockNumber == end.blockNumber &&
                             start.line.lineNumber() == end.line.lineNumber();
        const double startX =
            oneLine ? start.origin.x() +
                          start.line.cursorToX(int(hex.range.location - start.blockStart))
                    : end.origin.x() + end.line.x();
        // The cell ends 3 before the end of the literal's room. With a cell of 19, an end at 200
        // and a start at 120, the cell is at 178 and the block at 116; the block is 19 + 178 - 116
        // = 81 wide, so both end at 197.
        const double cellX = roundHalfAway(endX - cell - 3);
        const double blockX = roundHalfAway(startX - 4);
        const double blockY = roundHalfAway(end.origin.y() + end.line.y() - 1.5);
        overlay.colorSwatches.push_back({QRectF(blockX, blockY, cell + cellX - blockX, cell),
                                         QRectF(cellX, blockY, cell, cell), hex.color, hex.hex});
    }

    // Rules and quote bars, line by line through the scope.
    const double padding = lineFragmentPadding;
    // Centres the bar between the inset and the point one padding and one "> " further right; 1.25
    // is half of its width of 2.5. With a marker 12 wide, an inset of 10 and a padding of 5, that
    // is 18.5 - 1.25 = 17.25.
    const double barX = (QFontMetricsF(bodyFont).horizontalAdvance(QStringLiteral("> ")) +
                         insetWidth + padding + insetWidth) *
                            0.5 -
                        1.25;
    // Quote lines that follow one another share one bar, which stays open until a line without a
    // bar comes or the scope ends.
    std::optional<std::pair<double, double>> run; // top and bottom of the open bar
    const auto closeRun = [&] {
        if (run) {
            // The bar is one shorter at both ends: a run from 100 to 160 gives a bar from 101 to
            // 159.
            overlay.blockquoteBars.emplace_back(barX, run->first + 1, 2.5,
                                                std::max(0.0, run->second - run->first - 2));
        }
        run.reset();
    };
    for (qsizetype at = scope.location; at < scope.end();) {
        const TextRange line = lineRangeAround(m_text, {at, 0});
        // An empty line range would not move the position on, and the loop would not end.
        if (line.length <= 0)
            break;
        at = line.end();
        QStringView text = QStringView(m_text).sliced(line.location, line.length);
        // The break goes first, so that it does not count when the line is tested for a rule or a
        // marker.
        while (!text.isEmpty() && MarkdownStyler::endsLine(text.back()))
            text.chop(1);
        const bool onCaret = CaretLine::contains(caret, line, m_text);
        const bool code = intersectsAny({line.location, text.size()}, fenced);
        const QStringView trimmed = TextCharacters::trimmedHorizontal(text);
        // Three or more of one character and nothing between them: "---" and "*****" pass, "- - -"
        // and "--*" do not.
        const bool rule =
            trimmed.size() >= 3 &&
            (trimmed[0] == u'-' || trimmed[0] == u'*' || trimmed[0] == u'_') &&
            std::all_of(trimmed.begin(), trimmed.end(), [&](QChar c) { return c == trimmed[0]; });
        if (rule && !onCaret && !code) {
            const LinePlace place = placeOf(doc, line.location);
            if (place.line.isValid()) {
                // Spans the viewport between its insets, whatever the width of the text, and is no
                // higher than a body line.
                overlay.dividerRects.emplace_back(insetWidth, place.origin.y() + place.line.y(),
                                                  bounds.width() - 2 * insetWidth,
                                                  std::min(lineHeight, place.line.height()));
            }
        }
        const std::optional<QString> marker = LineMarker::split(text.toString()).marker;
        bool quoted = false;
        // On the caret's line the marker shows as text, so no bar is drawn there; a caret inside a
        // longer quote splits its bar in two.
        if (marker && *marker == u"> " && !onCaret && !code) {
            double top = std::numeric_limits<double>::max();
            double bottom = std::numeric_limits<double>::lowest();
            forEachFragment(doc, line.location, line.location + text.size(),
                            [&](const Fragment& f) {
                                top = std::min(top, f.glyphs.top());
                                bottom = std::max(bottom, f.glyphs.bottom());
                            });
            // The limits start crossed over, so this fails when no fragment was visited, and such
            // a line closes the run.
            if (top <= bottom) {
                quoted = true;
                if (!run)
                    run = std::pair{top, bottom};
                run->second = bottom;
            }
        }
        if (!quoted)
            closeRun();
    }
    // A quote that reaches the end of the scope has no later line to close its bar.
    closeRun();
}

void MarkdownTextView::updateLinkBadgeOverlay() {
    // The paint that follows computes the geometry again; until then it is only computed for
    // what asks for it (a click, a mouse that stands still over a changed place).
    m_overlayStale = true;
    m_cursorStale = true;
    viewport()->update();
}

// To be called before the overlay's rectangles are read outside a paint. After several changes in
// a row the work is done once, at the first reader.
void MarkdownTextView::ensureOverlayGeometry() {
    if (m_overlayStale)
        recomputeLinkBadgeOverlayGeometry();
}

// Tests the cell alone, not the background behind the literal, so a click on the colour's text
// still goes to the text. Gives a copy, which outlives a recomputation of the geometry.
std::optional<ColorSwatchBlock> MarkdownTextView::colorSwatch(const QPointF& point) const {
    for (const ColorSwatchBlock& swatch : m_overlay.colorSwatches) {
        if (swatch.cellRect.contains(point))
            return swatch;
    }
    return std::nullopt;
}

// The list is the one the caller will index with the result. An index beyond its end is not
// returned, so the caller needs no check of its own.
template<typename List>
std::optional<std::size_t> MarkdownTextView::badgeAt(const QPointF& point, const List& list) const {
    const std::vector<QRectF>& rects = m_overlay.badgeRects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point) && i < list.size())
            return i;
    }
    return std::nullopt;
}

void MarkdownTextView::updateHover(const QPointF& point) {
    ensureOverlayGeometry();
    std::optional<int> group;
    // Hovering goes by group, so a link wrapped over several lines lights up as a whole.
    if (const auto badge = badgeAt(point, m_overlay.badgeGroupIDs))
        group = m_overlay.badgeGroupIDs[*badge];
    std::optional<QRectF> swatch;
    if (const auto found = colorSwatch(point))
        swatch = found->cellRect;
    // Repaints just when something under the mouse changed, since this runs for each mouse move in
    // an active window.
    if (group != m_overlay.hoveredGroup || swatch != m_overlay.hoveredSwatch) {
        m_overlay.hoveredGroup = group;
        m_overlay.hoveredSwatch = swatch;
        viewport()->update();
    }
}

void MarkdownTextView::updateCursor(const QPointF& point, bool command) {
    ensureOverlayGeometry();
    // Copy buttons and swatch cells always take a click; links only with Ctrl held, a plain
    // click being for the text. A badge without a URL never opens.
    const auto& buttons = m_overlay.codeCopyButtons;
    const bool overCopy = std::any_of(buttons.begin(), buttons.end(), [&](const auto& button) {
        return button.rect.contains(point);
    });
    const auto badge = badgeAt(point, m_overlay.badgeURLs);
    const bool overLink = badge && m_overlay.badgeURLs[*badge].has_value();
    const bool pointing = overCopy || colorSwatch(point).has_value() || (command && overLink);
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = documentPoint(event->position());
    if (isActiveWindow())
        updateHover(point);
    // The base class goes first, so that the pointer shape chosen afterwards is the last one set.
    QTextEdit::mouseMoveEvent(event);
    updateCursor(point, event->modifiers().testFlag(Qt::ControlModifier));
}

void MarkdownTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click follows the same rules as the first.
    if (event->button() == Qt::LeftButton && handleOverlayClick(*event)) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void MarkdownTextView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        m_commandHeld = false;
        // A key event has no mouse position, so it is asked for. The modifier is given as released
        // outright instead of being read from the event.
        updateCursor(documentPoint(viewport()->mapFromGlobal(QCursor::pos())), false);
    }
    QTextEdit::keyReleaseEvent(event);
}

// The rectangles do not move, being in document coordinates, but the scope does. The base class
// already repaints the scrolled view, so no update is requested.
void MarkdownTextView::scrollContentsBy(int dx, int dy) {
    QTextEdit::scrollContentsBy(dx, dy);
    m_overlayStale = true; // another part of the text is in scope
}

// The base class goes first because it wraps the lines for the new width, on which the rectangles
// depend.
void MarkdownTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    updateLinkBadgeOverlay();
}

// True means the click is used up. Copy buttons come first, then swatches, links and checkboxes,
// so a button laid over other content wins.
bool MarkdownTextView::handleOverlayClick(const QMouseEvent& event) {
    ensureOverlayGeometry();
    const QPointF point = documentPoint(event.position());
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const LinkBadgeOverlay::CopyButton& button : m_overlay.codeCopyButtons) {
        if (button.rect.contains(point)) {
            auto* data = new QMimeData; // owned by the clipboard
            data->setText(button.content);
            clipboard->setMimeData(data);
            flashCopyButton(button.rect);
            return true;
        }
    }
    if (const auto swatch = colorSwatch(point)) {
        ColorFormats::copy(swatch->hex, swatch->color, *clipboard);
        flashCopyButton(swatch->cellRect);
        return true;
    }
    const bool command = event.modifiers().testFlag(Qt::ControlModifier);
    const QPoint viewportPoint = event.position().toPoint();
    if (const auto badge = badgeAt(point, m_overlay.badgeURLs)) {
        if (const std::optional<QUrl>& url = m_overlay.badgeURLs[*badge]) {
            // The badge says which URL, but not where its link stands in the text. The clicked
            // position finds the link's source, whose line is then compared with the caret's.
            const qsizetype at = cursorForPosition(viewportPoint).position();
            const qsizetype caret = selectedRange().location;
            for (const QRegularExpressionMatch& match :
                 MarkdownRegex::matchAll(MarkdownRegex::link(), m_text)) {
                const TextRange whole{match.capturedStart(), match.capturedLength()};
                if (at < whole.location || at >= whole.end())
                    continue;
                // A link off the caret's line opens on a plain click; on it, the click is for
                // the text unless Ctrl is held.
                const TextRange line = lineRangeAround(m_text, whole);
                // A caret at the very end of the line's range still counts as on the line.
                if (caret < line.location || caret > line.end() || command) {
                    openLink(*url);
                    return true;
                }
                break;
            }
            // Reached with Ctrl for a bare address, which matches no bracketed link above; a plain
            // click on one places the caret.
            if (command) {
                openLink(*url);
                return true;
            }
        }
    }
    // Checkboxes are found through the text position, not through their rectangles.
    return toggleCheckbox(cursorForPosition(viewportPoint).position());
}

void MarkdownTextView::flashCopyButton(const QRectF& rect) {
    m_overlay.flashingCopyButton = rect;
    m_overlay.flashProgress = 1;
    viewport()->update();
    // The tick holds for 0.35 s, then fades in 13 steps; a newer flash takes over at once.
    m_clock->singleShot(this, Clock::Milliseconds(350), [this, rect] {
        // The rectangle serves as the flash's identity: if another one is flashing by now, or
        // none, this timer has nothing left to fade.
        if (m_overlay.flashingCopyButton != rect)
            return;
        for (int step = 1; step <= 13; ++step) {
            // The 13 timers are set together, 1/30 s apart and counted from the end of the hold:
            // 33, 67, 100 and so on up to 433 ms.
            const auto delay = Clock::Milliseconds(std::lround(step * 1000.0 / 30));
            m_clock->singleShot(this, delay, [this, rect, step] {
                if (m_overlay.flashingCopyButton != rect)
                    return;
                // Squared, so the fade is fast at first and slow at the end: about 0.85 after step
                // 1, 0.21 after step 7 and 0 after step 13.
                const double left = 1 - step / 13.0;
                m_overlay.flashProgress = left * left;
                if (step == 13) {
                    m_overlay.flashingCopyButton.reset();
                    m_overlay.flashProgress = 0;
                }
                viewport()->update();
            });
        }
    });
}

// The caller owns the menu. The view is its parent as well, which is harmless: a menu deleted
// first takes itself off its parent's list.
std::unique_ptr<QMenu> MarkdownTextView::colorMenu(const ColorSwatchBlock& swatch) {
    const ColorFormats formats(swatch.hex, swatch.color);
    auto menu = std::make_unique<QMenu>(this);
    auto* style = new SwatchMenuStyle; // deleted with the menu
    // setStyle does not take ownership, so the parent is what ties the style's life to the menu's.
    style->setParent(menu.get());
    menu->setStyle(style);
    const std::pair<QString, QString> items[] = {
        {QStringLiteral("Copy Hex"), formats.hex},
        {QStringLiteral("Copy RGB"), formats.rgb},
        {QStringLiteral("Copy HSL"), formats.hsl},
        {QStringLiteral("Copy SwiftUI Color"), formats.swiftUI},
    };
    for (const auto& [label, value] : items) {
        QAction* action = menu->addAction(label + SwatchMenuStyle::separator.toString() + value);
        // The action carries what copying needs, so it does not depend on the overlay, which may
        // be computed anew while the menu is open.
        action->setData(QVariantList{value, swatch.color, swatch.cellRect});
        connect(action, &QAction::triggered, this, [this, action] { copyColorFormat(action); });
    }
    return menu;
}

void MarkdownTextView::copyColorFormat(QAction* item) {
    if (!item)
        return;
    const QVariantList data = item->data().toList();
    // An action whose data has another shape is ignored: three entries are expected, a string, a
    // colour and a rectangle, in that order.
    if (data.size() != 3 || data[0].typeId() != QMetaType::QString ||
        data[1].typeId() != QMetaType::QColor || data[2].typeId() != QMetaType::QRectF)
        return;
    ColorFormats::copy(data[0].toString(), data[1].value<QColor>(), *QGuiApplication::clipboard());
    flashCopyButton(data[2].toRectF());
}

void MarkdownTextView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class goes first, since it decides whether the drag is accepted; a refused one gets
    // -1, which means no caret.
    QTextEdit::dragMoveEvent(event);
    // The text draws no drop caret of its own here: it is painted with the overlay.
    const int at =
        event->isAccepted() ? cursorForPosition(event->position().toPoint()).position() : -1;
    // Drag moves arrive often, mostly within one character, so the view is repainted when the
    // position changes.
    if (at != m_dropCaret) {
        m_dropCaret = at;
        viewport()->update();
    }
}

void MarkdownTextView::dragLeaveEvent(QDragLeaveEvent* event) {
    QTextEdit::dragLeaveEvent(event);
    m_dropCaret = -1;
    viewport()->update();
}

void MarkdownTextView::paintDropCaret(QPainter& painter) {
    if (m_dropCaret < 0)
        return;
    QTextCursor at(document());
    // The text may have become shorter since the last drag move. The count includes the final
    // separator, so the last valid position is one less; an empty document has count 1 and
    // position 0.
    at.setPosition(std::min(m_dropCaret, document()->characterCount() - 1));
    // cursorRect answers in viewport coordinates. The scroll offset is added because the painter
    // is expected to work in document coordinates, as for the rest of the overlay.
    const QRectF rect = QRectF(cursorRect(at)).translated(documentPoint({0, 0}));
    painter.fillRect(QRectF(rect.left(), rect.top(), 1.5, rect.height()), editorTextColor());
}
