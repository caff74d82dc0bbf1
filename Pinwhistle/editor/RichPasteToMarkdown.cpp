#include "editor/RichPasteToMarkdown.h"

#include "editor/MarkdownRegex.h"
#include "editor/RtfReader.h"
#include "editor/TextCharacters.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <charconv>

namespace RichPasteToMarkdown {
namespace {

using Run = RichText::Run;

// A stretch of one run's text within one line; never empty.
struct Piece {
    const Run* run = nullptr;
    QStringView text;
    bool hasAttachment = false; // holds U+FFFC, which the Markdown leaves out
};

// One line of the rich text: its pieces (a range of the piece list) and its paragraph, which
// says what the line is in a list.
struct Line {
    qsizetype firstPiece = 0;
    qsizetype endPiece = 0;
    const RichText::Paragraph* paragraph = nullptr;
    bool startsParagraph = false; // only that line carries the paragraph's item number
    qsizetype length = 0;
    double size = 0;        // the point size covering most of the line, 0 without fonts
    bool monospace = false; // mostly monospaced
};

enum class BlockKind { heading, paragraph, listItem };

bool isSpaceOrTab(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Splits a paragraph's runs at line terminators (LF, CR, NEL, LS, PS); a CR LF inside one run
// ends one line.
void splitLines(const RichText::Paragraph& paragraph, std::vector<Piece>& pieces,
                std::vector<Line>& lines) {
    Line line{qsizetype(pieces.size()), 0, &paragraph, true};
    for (const Run& run : paragraph.runs) {
        const char16_t* units = QStringView(run.text).utf16();
        const qsizetype size = run.text.size();
        qsizetype start = 0;
        bool hasAttachment = false;
        const auto add = [&](qsizetype end) {
            if (end > start) {
                pieces.push_back(
                    Piece{&run, QStringView(units + start, end - start), hasAttachment});
                line.length += end - start;
            }
            hasAttachment = false;
        };
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = units[i];
            // Most units lie between CR and NEL, and one comparison passes them.
            if (char16_t(u - 0x0E) < char16_t(0x85 - 0x0E))
                continue;
            if (u > 0x85) {
                if (u == 0xFFFC)
                    hasAttachment = true;
                if (u != 0x2028 && u != 0x2029)
                    continue;
            } else if (u != u'\n' && u != u'\r' && u != 0x85) {
                continue;
            }
            add(i);
            if (u == u'\r' && i + 1 < size && units[i + 1] == u'\n')
                ++i;
            start = i + 1;
            line.endPiece = qsizetype(pieces.size());
            lines.push_back(line);
            line = Line{qsizetype(pieces.size()), 0, &paragraph, false};
        }
        add(size);
    }
    line.endPiece = qsizetype(pieces.size());
    lines.push_back(line);
}

// Characters per point size, plus how many of them have a font and how many are monospaced.
// A text has few sizes and long stretches of one: the last entry is tried first, and a long
// list is sorted and merged only when the dominant size is asked for.
class Tally {
public:
    qsizetype total = 0;
    qsizetype monospace = 0;

    void clear() {
        m_sizes.clear();
        m_unique = true;
        total = monospace = 0;
    }

    void add(const Run& run, qsizetype length) {
        if (!run.pointSize)
            return;
        addSize(*run.pointSize, length);
        total += length;
        if (run.monospace)
            monospace += length;
    }

    // The size covering most characters; on a tie the smaller. 0 without fonts.
    double dominantSize() {
        if (!m_unique) {
            std::sort(m_sizes.begin(), m_sizes.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < m_sizes.size(); ++i) {
                if (kept > 0 && m_sizes[kept - 1].first == m_sizes[i].first)
                    m_sizes[kept - 1].second += m_sizes[i].second;
                else
                    m_sizes[kept++] = m_sizes[i];
            }
            m_sizes.resize(kept);
            m_unique = true;
        }
        double size = 0;
        qsizetype best = 0;
        for (const auto& [pointSize, count] : m_sizes) {
            if (count > best || (count == best && best > 0 && pointSize < size)) {
                best = count;
                size = pointSize;
            }
        }
        return size;
    }

    bool mostlyMonospace() const { return total >= 1 && 2 * monospace >= total; }

private:
    static constexpr std::size_t searched = 8;

    void addSize(double size, qsizetype length) {
        if (!m_sizes.empty() && m_sizes.back().first == size) {
            m_sizes.back().second += length;
            return;
        }
        if (m_unique && m_sizes.size() < searched) {
            for (auto& entry : m_sizes) {
                if (entry.first == size) {
                    entry.second += length;
                    return;
                }
            }
        } else {
            m_unique = false; // repeats are merged when the size is asked for
        }
        m_sizes.emplace_back(size, length);
    }

    std::vector<std::pair<double, qsizetype>> m_sizes;
    bool m_unique = true;
};

bool isSpacesAndTabs(QStringView text) {
    return std::all_of(text.utf16(), text.utf16() + text.size(), isSpaceOrTab);
}

struct ListMarker {
    qsizetype length = 0;
    std::optional<int> number;
};

ListMarker leadingListMarker(QStringView text) {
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

// A text written at its end through a pointer, in a QString that it hands over when done.
class Output {
public:
    explicit Output(qsizetype expected) { grow(expected); }

    qsizetype size() const { return m_size; }
    char16_t* data() { return m_data; }
    void truncate(qsizetype size) { m_size = size; }

    void append(QStringView text) { append(text.utf16(), text.size()); }
    void append(char16_t c) {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void append(qsizetype count, char16_t c) {
        if (m_size + count > m_capacity)
            grow(count);
        std::fill_n(m_data + m_size, count, c);
        m_size += count;
    }

    QString take() {
        m_text.truncate(m_size);
        return std::move(m_text);
    }

private:
    void append(const char16_t* units, qsizetype count) {
        if (m_size + count > m_capacity)
            grow(count);
        std::copy_n(units, count, m_data + m_size);
        m_size += count;
    }

    void grow(qsizetype needed) {
        m_capacity = std::max(2 * m_capacity, m_size + needed);
        m_text.resize(m_capacity);
        m_data = reinterpret_cast<char16_t*>(m_text.data());
    }

    QString m_text;
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Writes the Markdown of the lines into one text, block after block, so that nothing is
// built per run or per line and then copied again.
class Writer {
public:
    explicit Writer(qsizetype expected)
        : m_out(expected) {}

    // The block of one line, after the separator from the previous block; a line whose content
    // vanishes writes nothing.
    void line(const Line& line, const Piece* pieces, double bodySize) {
        const Piece* first = pieces + line.firstPiece;
        const Piece* end = pieces + line.endPiece;
        const RichText::Paragraph& paragraph = *line.paragraph;
        if (paragraph.list) {
            m_lineText.truncate(0);
            for (const Piece* piece = first; piece != end; ++piece)
                m_lineText.append(piece->text);
            const ListMarker marker = leadingListMarker(m_lineText);
            const qsizetype mark = begin(BlockKind::listItem, paragraph.list->level);
            if (paragraph.list->ordered) {
                const std::optional<int> itemNumber =
                    line.startsParagraph ? paragraph.itemNumber : std::nullopt;
                appendNumber(marker.number.value_or(itemNumber.value_or(1)));
                m_out.append(u". ");
            } else {
                m_out.append(u"- ");
            }
            content(mark, BlockKind::listItem, first, end, marker.length, false, false);
            return;
        }

        int level = 0;
        if (bodySize > 0 && line.size > 0 && line.length >= 1 && line.length <= 140) {
            const double ratio = line.size / bodySize;
            level = ratio >= 1.7 ? 1 : ratio >= 1.4 ? 2 : ratio >= 1.15 ? 3 : 0;
        }
        if (level > 0) {
            const qsizetype mark = begin(BlockKind::heading, 0);
            m_out.append(QStringView(u"### ").last(level + 1));
            content(mark, BlockKind::heading, first, end, 0, true, line.monospace);
            return;
        }
        const qsizetype mark = begin(BlockKind::paragraph, 0);
        content(mark, BlockKind::paragraph, first, end, 0, false, line.monospace);
    }

    QString take() { return m_out.take(); }

private:
    // Writes the separator and the indentation; returns where the block starts.
    qsizetype begin(BlockKind kind, int indent) {
        const qsizetype mark = m_out.size();
        if (m_previous) {
            const bool tight = *m_previous == BlockKind::listItem && kind == BlockKind::listItem;
            m_out.append(tight ? u"\n" : u"\n\n");
        }
        if (indent > 0)
            m_out.append(2 * qsizetype(indent), u' ');
        return mark;
    }

    void appendNumber(int number) {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        for (const char* digit = digits; digit != result.ptr; ++digit)
            m_out.append(char16_t(*digit));
    }

    // The inline Markdown of the pieces after the first `skip` units, its whitespace
    // collapsed; empty content takes the whole block back.
    void content(qsizetype mark, BlockKind kind, const Piece* first, const Piece* end,
                 qsizetype skip, bool suppressEmphasis, bool lineIsAllMono) {
        const qsizetype start = m_out.size();
        for (const Piece* piece = first; piece != end; ++piece) {
            QStringView text = piece->text;
            if (skip >= text.size()) {
                skip -= text.size();
                continue;
            }
            text = text.sliced(skip);
            skip = 0;
            if (piece->hasAttachment) {
                m_runText = text.toString();
                m_runText.remove(QChar(u'\uFFFC'));
                text = m_runText;
            }
            if (!text.isEmpty())
                inlineMarkdown(*piece->run, text, suppressEmphasis, lineIsAllMono);
        }
        if (collapseWhitespace(start))
            m_previous = kind;
        else
            m_out.truncate(mark);
    }

    void inlineMarkdown(const Run& run, QStringView text, bool suppressEmphasis,
                        bool lineIsAllMono) {
        const bool bold = run.bold && !suppressEmphasis;
        const bool italic = run.italic && !suppressEmphasis;
        QStringView marker;
        QStringView strike;
        if (run.monospace && !lineIsAllMono) {
            marker = u"`";
        } else {
            marker = bold && italic ? u"***" : bold ? u"**" : italic ? u"*" : QStringView();
            if (run.strikethrough)
                strike = u"~~";
        }
        // Outer spaces and tabs stay outside the markers: a bold run ending in a space gives
        // "**a** ".
        const char16_t* units = text.utf16();
        qsizetype lead = 0;
        while (lead < text.size() && isSpaceOrTab(units[lead]))
            ++lead;
        qsizetype coreEnd = text.size();
        while (coreEnd > lead && isSpaceOrTab(units[coreEnd - 1]))
            --coreEnd;
        const QStringView core = text.sliced(lead, coreEnd - lead);
        const QStringView trail = text.sliced(coreEnd);
        const bool marked = !core.isEmpty() && !(marker.isEmpty() && strike.isEmpty());
        const auto appendMarked = [&] {
            m_out.append(strike);
            m_out.append(marker);
            m_out.append(core);
            m_out.append(marker);
            m_out.append(strike);
        };
        // A bare URL shown as itself stays as it is.
        if (run.link.isEmpty() || run.link == TextCharacters::trimmedHorizontal(text)) {
            if (!marked) {
                m_out.append(text);
                return;
            }
            m_out.append(text.first(lead));
            appendMarked();
            m_out.append(trail);
            return;
        }
        m_out.append(text.first(lead));
        m_out.append(u'[');
        if (marked)
            appendMarked();
        else
            m_out.append(TextCharacters::trimmedHorizontal(text));
        m_out.append(u"](");
        m_out.append(QStringView(run.link));
        m_out.append(u')');
        m_out.append(trail);
    }

    // Every run of spaces and tabs from `start` on becomes one space, none at either end.
    // In place: the text only shrinks. Returns whether anything is left.
    bool collapseWhitespace(qsizetype start) {
        char16_t* text = m_out.data();
        qsizetype written = start;
        bool any = false;
        bool space = false;
        for (qsizetype read = start; read < m_out.size(); ++read) {
            const char16_t c = text[read];
            if (isSpaceOrTab(c)) {
                space = any;
                continue;
            }
            if (space)
                text[written++] = u' ';
            space = false;
            text[written++] = c;
            any = true;
        }
        m_out.truncate(written);
        return any;
    }

    Output m_out;
    QString m_lineText; // of the current list line
    QString m_runText;  // a run's text without attachment placeholders
    std::optional<BlockKind> m_previous;
};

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

std::optional<RichText::ListInfo> listInfo(const QTextList* list) {
    if (!list)
        return std::nullopt;
    const QTextListFormat format = list->format();
    const QTextListFormat::Style style = format.style();
    const bool ordered =
        style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
        style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
        style == QTextListFormat::ListUpperRoman;
    return RichText::ListInfo{ordered, std::max(0, format.indent() - 1)};
}

} // namespace

RichText fromHtml(const QString& html) {
    // Qt's reader knows strikethrough as <s> only.
    QString source = html;
    static const MarkdownRegex::CachedExpression strikeTags(uR"(<(/?)(?:del|strike)\b)");
    // A text without either name has no such tag; most pastes are spared the expression.
    const bool mayHaveTags = html.contains(u"del") || html.contains(u"strike");
    if (const QRegularExpression* tags = strikeTags.get(); tags && mayHaveTags)
        source.replace(*tags, QStringLiteral("<\\1s"));

    QTextDocument document;
    document.setHtml(source);
    return fromDocument(document);
}

RichText fromDocument(const QTextDocument& document) {
    // Fragments share their character formats: read each format once. Format indices are
    // small and dense.
    std::vector<int> styleOfFormat; // index into styles, -1: not read yet
    std::vector<Run> styles;
    const auto style = [&](const QTextFragment& fragment) -> const Run& {
        const int index = fragment.charFormatIndex();
        if (index >= 0 && std::size_t(index) < styleOfFormat.size() && styleOfFormat[index] >= 0)
            return styles[std::size_t(styleOfFormat[index])];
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
        styles.push_back(std::move(run));
        if (index >= 0) {
            if (std::size_t(index) >= styleOfFormat.size())
                styleOfFormat.resize(std::size_t(index) + 1, -1);
            styleOfFormat[index] = int(styles.size() - 1);
        }
        return styles.back();
    };
    // A block's list is the text object its block format names. Many blocks share a format
    // and many formats a list: look each up once. Both indices are small and dense.
    std::vector<int> objectOfFormat; // object index + 2, 0: not looked up yet
    const auto objectIndex = [&](const QTextBlock& block) {
        const int format = block.blockFormatIndex();
        if (format < 0)
            return block.blockFormat().objectIndex();
        if (std::size_t(format) >= objectOfFormat.size())
            objectOfFormat.resize(std::size_t(format) + 1, 0);
        int& known = objectOfFormat[std::size_t(format)];
        if (known == 0)
            known = block.blockFormat().objectIndex() + 2;
        return known - 2;
    };
    // A list keeps its blocks in document order, so an item's number is the count of the
    // list's blocks met before it.
    struct ListState {
        bool looked = false;
        std::optional<RichText::ListInfo> info; // none: the object is no list
        int seen = 0;
    };
    std::vector<ListState> lists; // by object index

    RichText text;
    text.paragraphs.reserve(std::size_t(document.blockCount()));
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichText::Paragraph paragraph;
        if (const int object = objectIndex(block); object >= 0) {
            if (std::size_t(object) >= lists.size())
                lists.resize(std::size_t(object) + 1);
            ListState& list = lists[std::size_t(object)];
            if (!list.looked) {
                list.looked = true;
                list.info = listInfo(qobject_cast<const QTextList*>(document.object(object)));
            }
            if (list.info) {
                paragraph.list = list.info;
                if (paragraph.list->ordered)
                    paragraph.itemNumber = list.seen + 1;
                ++list.seen;
            }
        }
        runs.clear();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            Run& run = runs.emplace_back(style(fragment));
            run.text = fragment.text();
        }
        paragraph.runs.assign(std::make_move_iterator(runs.begin()),
                              std::make_move_iterator(runs.end()));
        text.paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

QString convert(const RichText& text) {
    // Two passes over the paragraphs, each split into lines again: the first finds the body
    // size and whether the text is monospaced throughout, the second writes the blocks. Only
    // one paragraph's lines are held at a time.
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    const auto split = [&](const RichText::Paragraph& paragraph) {
        pieces.clear();
        lines.clear();
        splitLines(paragraph, pieces, lines);
    };
    Tally body;
    Tally tally;
    const auto measure = [&](Line& line) {
        tally.clear();
        for (qsizetype i = line.firstPiece; i < line.endPiece; ++i)
            tally.add(*pieces[std::size_t(i)].run, pieces[std::size_t(i)].text.size());
        line.size = tally.dominantSize();
        line.monospace = tally.mostlyMonospace();
    };

    qsizetype lineCount = 0;
    qsizetype length = 0;
    bool anyNonBlank = false;
    bool entirelyMonospace = true;
    for (const RichText::Paragraph& paragraph : text.paragraphs) {
        split(paragraph);
        for (Line& line : lines) {
            ++lineCount;
            length += line.length;
            bool blank = true;
            for (qsizetype i = line.firstPiece; i < line.endPiece; ++i) {
                const Piece& piece = pieces[std::size_t(i)];
                body.add(*piece.run, piece.text.size());
                blank = blank && isSpacesAndTabs(piece.text);
            }
            if (blank || !entirelyMonospace)
                continue;
            anyNonBlank = true;
            measure(line);
            entirelyMonospace = line.monospace;
        }
    }
    // The lines joined with line feeds are empty.
    if (lineCount == 0 || (lineCount == 1 && length == 0))
        return QString();

    if (anyNonBlank && entirelyMonospace) {
        QString whole;
        whole.reserve(length + lineCount);
        bool first = true;
        for (const RichText::Paragraph& paragraph : text.paragraphs) {
            split(paragraph);
            for (const Line& line : lines) {
                if (!std::exchange(first, false))
                    whole += u'\n';
                for (qsizetype i = line.firstPiece; i < line.endPiece; ++i)
                    whole += pieces[std::size_t(i)].text;
            }
        }
        return QStringLiteral("```\n") + TextCharacters::trimmedAll(whole).toString() +
               QStringLiteral("\n```");
    }

    const double bodySize = body.dominantSize();
    Writer writer(length + length / 4 + 2 * lineCount + 16);
    for (const RichText::Paragraph& paragraph : text.paragraphs) {
        split(paragraph);
        for (Line& line : lines) {
            if (!paragraph.list)
                measure(line);
            writer.line(line, pieces.data(), bodySize);
        }
    }
    return writer.take();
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
