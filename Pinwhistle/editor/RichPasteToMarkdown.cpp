#include "editor/RichPasteToMarkdown.h"

#include "editor/MarkdownRegex.h"
#include "editor/RtfReader.h"
#include "editor/TextCharacters.h"

#include <QHash>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <map>

namespace RichPasteToMarkdown {
namespace {

using Run = RichText::Run;

// One line of the rich text: its runs and what its paragraph says about lists.
struct Line {
    std::vector<Run> runs;
    std::optional<RichText::ListInfo> list;
    std::optional<int> itemNumber; // on the first line of a list paragraph only
    QString text;                  // of all runs
};

enum class BlockKind { heading, paragraph, listItem };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    int level = 0; // of a heading, 1 to 3
    QString text;  // the finished Markdown of the line, marker included
    int indent = 0;
};

bool isLineTerminator(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

std::vector<Line> lines(const RichText& text) {
    std::vector<Line> result;
    for (const RichText::Paragraph& paragraph : text.paragraphs) {
        Line line{{}, paragraph.list, paragraph.itemNumber, QString()};
        const auto finish = [&] {
            for (const Run& piece : line.runs)
                line.text += piece.text;
            result.push_back(std::move(line));
            line = Line{{}, paragraph.list, std::nullopt, QString()};
        };
        for (const Run& run : paragraph.runs) {
            qsizetype start = 0;
            for (qsizetype i = 0; i < run.text.size(); ++i) {
                if (!isLineTerminator(run.text[i]))
                    continue;
                if (i > start) {
                    Run piece = run;
                    piece.text = run.text.sliced(start, i - start);
                    line.runs.push_back(std::move(piece));
                }
                // CR LF ends one line.
                if (run.text[i] == u'\r' && i + 1 < run.text.size() && run.text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
                finish();
            }
            if (start < run.text.size()) {
                Run piece = run;
                piece.text = run.text.sliced(start);
                line.runs.push_back(std::move(piece));
            }
        }
        finish();
    }
    return result;
}

struct Tally {
    std::map<double, qsizetype> bySize;
    qsizetype total = 0;
    qsizetype monospace = 0;

    void add(const Run& run) {
        if (!run.pointSize)
            return;
        bySize[*run.pointSize] += run.text.size();
        total += run.text.size();
        if (run.monospace)
            monospace += run.text.size();
    }
    // The size covering most characters; on a tie the smaller. 0 without fonts.
    double dominantSize() const {
        double size = 0;
        qsizetype best = 0;
        for (const auto& [pointSize, count] : bySize) {
            if (count > best) {
                best = count;
                size = pointSize;
            }
        }
        return size;
    }
    bool mostlyMonospace() const { return total >= 1 && 2 * monospace >= total; }
};

Tally dominantFont(const Line& line) {
    Tally tally;
    for (const Run& run : line.runs)
        tally.add(run);
    return tally;
}

double dominantBodySize(const std::vector<Line>& all) {
    Tally tally;
    for (const Line& line : all) {
        for (const Run& run : line.runs)
            tally.add(run);
    }
    return tally.dominantSize();
}

bool isBlankLine(const Line& line) {
    return TextCharacters::trimmedSpacesAndTabs(line.text).isEmpty();
}

bool isEntirelyMonospace(const std::vector<Line>& all) {
    bool anyNonBlank = false;
    for (const Line& line : all) {
        if (isBlankLine(line))
            continue;
        anyNonBlank = true;
        if (!dominantFont(line).mostlyMonospace())
            return false;
    }
    return anyNonBlank;
}

struct ListMarker {
    qsizetype length = 0;
    std::optional<int> number;
};

ListMarker leadingListMarker(const QString& text) {
    static const QStringView bullets = u"•◦▪‣⁃-*+○●■□–";
    qsizetype i = 0;
    while (i < text.size() && TextCharacters::isSpaceOrTab(text[i]))
        ++i;
    if (i < text.size() && bullets.contains(text[i])) {
        ++i;
        while (i < text.size() && TextCharacters::isSpaceOrTab(text[i]))
            ++i;
        return ListMarker{i, std::nullopt};
    }
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i > digitsStart && i < text.size() && (text[i] == u'.' || text[i] == u')')) {
        bool ok = false;
        const int number = text.sliced(digitsStart, i - digitsStart).toInt(&ok);
        ++i;
        while (i < text.size() && TextCharacters::isSpaceOrTab(text[i]))
            ++i;
        return ListMarker{i, ok ? std::optional(number) : std::nullopt};
    }
    return ListMarker{};
}

// The runs after the first `skip` UTF-16 units.
std::vector<Run> after(const std::vector<Run>& runs, qsizetype skip) {
    std::vector<Run> rest;
    for (const Run& run : runs) {
        if (skip >= run.text.size()) {
            skip -= run.text.size();
            continue;
        }
        Run piece = run;
        piece.text = run.text.sliced(skip);
        skip = 0;
        rest.push_back(std::move(piece));
    }
    return rest;
}

// Outer spaces and tabs stay outside the marker: a bold run ending in a space gives "**a** ".
QString wrap(const QString& text, const QString& marker) {
    const QStringView core = TextCharacters::trimmedSpacesAndTabs(text);
    if (marker.isEmpty() || core.isEmpty())
        return text;
    const qsizetype lead = TextCharacters::leadingSpacesAndTabs(text).size();
    const qsizetype trail = text.size() - lead - core.size();
    return text.first(lead) + marker + core.toString() + marker + text.last(trail);
}

QString collapseWhitespace(const QString& text) {
    QString collapsed;
    collapsed.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        if (TextCharacters::isSpaceOrTab(c)) {
            if (!inRun)
                collapsed += u' ';
            inRun = true;
        } else {
            collapsed += c;
            inRun = false;
        }
    }
    return TextCharacters::trimmedSpacesAndTabs(collapsed).toString();
}

QString inlineMarkdown(const std::vector<Run>& runs, bool suppressEmphasis, bool lineIsAllMono) {
    QString markdown;
    for (const Run& run : runs) {
        QString text = run.text;
        text.remove(QChar(u'\uFFFC'));
        if (text.isEmpty())
            continue;
        const bool bold = run.bold && !suppressEmphasis;
        const bool italic = run.italic && !suppressEmphasis;
        QString wrapped;
        if (run.monospace && !lineIsAllMono) {
            wrapped = wrap(text, QStringLiteral("`"));
        } else {
            const QString marker = bold && italic ? QStringLiteral("***")
                                   : bold         ? QStringLiteral("**")
                                   : italic       ? QStringLiteral("*")
                                                  : QString();
            wrapped = wrap(text, marker);
            if (run.strikethrough)
                wrapped = wrap(wrapped, QStringLiteral("~~"));
        }
        if (!run.link.isEmpty() && run.link != TextCharacters::trimmedHorizontal(text)) {
            const QStringView leading = TextCharacters::leadingSpacesAndTabs(text);
            qsizetype trail = 0;
            while (trail < text.size() - leading.size() &&
                   TextCharacters::isSpaceOrTab(text[text.size() - 1 - trail]))
                ++trail;
            wrapped = leading.toString() + u'[' +
                      TextCharacters::trimmedHorizontal(wrapped).toString() + QStringLiteral("](") +
                      run.link + u')' + text.last(trail);
        }
        markdown += wrapped;
    }
    return markdown;
}

std::optional<Block> block(const Line& line, double bodySize) {
    if (line.list) {
        const ListMarker marker = leadingListMarker(line.text);
        const QString content =
            collapseWhitespace(inlineMarkdown(after(line.runs, marker.length), false, false));
        if (content.isEmpty())
            return std::nullopt;
        QString text;
        if (line.list->ordered)
            text = QString::number(marker.number.value_or(line.itemNumber.value_or(1))) +
                   QStringLiteral(". ") + content;
        else
            text = QStringLiteral("- ") + content;
        return Block{BlockKind::listItem, 0, text, line.list->level};
    }

    const Tally font = dominantFont(line);
    const double size = font.dominantSize();
    const bool mono = font.mostlyMonospace();
    const qsizetype length = line.text.size();
    int level = 0;
    if (bodySize > 0 && size > 0 && length >= 1 && length <= 140) {
        const double ratio = size / bodySize;
        level = ratio >= 1.7 ? 1 : ratio >= 1.4 ? 2 : ratio >= 1.15 ? 3 : 0;
    }
    if (level > 0) {
        const QString content = collapseWhitespace(inlineMarkdown(line.runs, true, mono));
        if (content.isEmpty())
            return std::nullopt;
        return Block{BlockKind::heading, level, QString(level, u'#') + u' ' + content, 0};
    }
    const QString content = collapseWhitespace(inlineMarkdown(line.runs, false, mono));
    if (content.isEmpty())
        return std::nullopt;
    return Block{BlockKind::paragraph, 0, content, 0};
}

QString render(const std::vector<Block>& blocks) {
    QString text;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            const bool tight =
                blocks[i - 1].kind == BlockKind::listItem && blocks[i].kind == BlockKind::listItem;
            text += tight ? QStringLiteral("\n") : QStringLiteral("\n\n");
        }
        text += QString(2 * blocks[i].indent, u' ') + blocks[i].text;
    }
    return text;
}

bool isBold(const QTextCharFormat& format) {
    return format.fontWeight() >= QFont::DemiBold;
}

bool isMonospace(const QTextCharFormat& format) {
    if (format.fontFixedPitch())
        return true;
    for (const QString& family : format.fontFamilies().toStringList()) {
        if (RichText::isMonospaceFamily(family))
            return true;
    }
    return false;
}

// Points; Qt resolves heading sizes into the format's font, CSS pixels count 0.75 pt each.
double pointSize(const QTextCharFormat& format) {
    const QFont font = format.font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 0.75;
    return 0;
}

std::optional<RichText::ListInfo> listInfo(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list)
        return std::nullopt;
    const QTextListFormat::Style style = list->format().style();
    const bool ordered =
        style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
        style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
        style == QTextListFormat::ListUpperRoman;
    return RichText::ListInfo{ordered, std::max(0, list->format().indent() - 1)};
}

} // namespace

RichText fromHtml(const QString& html) {
    // Qt's reader knows strikethrough as <s> only.
    QString source = html;
    static const MarkdownRegex::CachedExpression strikeTags(uR"(<(/?)(?:del|strike)\b)");
    if (const QRegularExpression* tags = strikeTags.get())
        source.replace(*tags, QStringLiteral("<\\1s"));

    QTextDocument document;
    document.setHtml(source);
    // Fragments share their formats: read each format once.
    QHash<int, Run> styles;
    const auto style = [&](const QTextFragment& fragment) -> const Run& {
        const int index = fragment.charFormatIndex();
        auto it = styles.find(index);
        if (it == styles.end()) {
            const QTextCharFormat format = fragment.charFormat();
            Run run;
            const double size = pointSize(format);
            if (size > 0)
                run.pointSize = size;
            run.bold = isBold(format);
            run.italic = format.fontItalic();
            run.monospace = isMonospace(format);
            run.strikethrough = format.fontStrikeOut();
            if (format.isAnchor())
                run.link = format.anchorHref();
            it = styles.insert(index, run);
        }
        return *it;
    };
    RichText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichText::Paragraph paragraph;
        paragraph.list = listInfo(block);
        if (paragraph.list && paragraph.list->ordered)
            paragraph.itemNumber = block.textList()->itemNumber(block) + 1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            Run run = style(fragment);
            run.text = fragment.text();
            paragraph.runs.push_back(std::move(run));
        }
        text.paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

QString convert(const RichText& text) {
    const std::vector<Line> all = lines(text);
    QString whole;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            whole += u'\n';
        whole += all[i].text;
    }
    if (whole.isEmpty())
        return QString();
    if (isEntirelyMonospace(all))
        return QStringLiteral("```\n") + TextCharacters::trimmedAll(whole).toString() +
               QStringLiteral("\n```");

    const double bodySize = dominantBodySize(all);
    std::vector<Block> blocks;
    for (const Line& line : all) {
        if (std::optional<Block> made = block(line, bodySize))
            blocks.push_back(std::move(*made));
    }
    return render(blocks);
}

std::optional<QString> markdown(const QMimeData& data) {
    if (data.hasFormat(ownMarkdownType()))
        return std::nullopt;
    std::optional<RichText> rich;
    if (data.hasHtml()) {
        const QString html = data.html();
        if (!html.isEmpty())
            rich = fromHtml(html);
    }
    if (!rich) {
        for (const QString& type :
             {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
            if (data.hasFormat(type)) {
                rich = RtfReader::read(data.data(type));
                if (rich)
                    break;
            }
        }
    }
    if (!rich)
        return std::nullopt;
    const QString markdown = TextCharacters::trimmedAll(convert(*rich)).toString();
    if (markdown.isEmpty())
        return std::nullopt;
    return markdown;
}

} // namespace RichPasteToMarkdown
