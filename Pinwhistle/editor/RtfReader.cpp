#include "editor/RtfReader.h"

#include "editor/TextCharacters.h"

#include <QHash>
#include <QStringDecoder>

#include <charconv>
#include <map>
#include <string_view>
#include <unordered_map>

namespace RtfReader {
namespace {

enum class Destination {
    text,        // document text
    skip,        // a destination we do not read
    fontTable,   // font entries: their number, family class, charset and name
    listText,    // the marker text a writer put before a list item ("1.", "•")
    instruction, // a field's instruction ("HYPERLINK \"…\"")
};

struct Font {
    bool monospace = false;
    int codePage = 0; // 0: the document's
    QString name;
};

// Formatting that groups scope, paragraph properties included.
struct GroupState {
    Destination destination = Destination::text;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    int font = -1; // -1: the default font
    int halfPoints = 24;
    int unicodeSkip = 1;
    QString link;
    int listOverride = 0; // \lsN: the paragraph belongs to a list
    int listLevel = 0;
};

struct Field {
    int depth = 0; // group depth of the field group
    QString instruction;
};

// The control words the reader acts on; every other word is ignored.
enum class Word {
    other,
    skippedDestination, // a destination whose text is not document text
    character,          // a word that stands for one character
    bin,
    ansicpg,
    mac,
    pc,
    pca,
    deff,
    fonttbl,
    listtext,
    field,
    fldinst,
    fldrslt,
    par,
    pard,
    plain,
    b,
    i,
    strike,
    fs,
    f,
    uc,
    u,
    ls,
    ilvl,
    fmodern,
    fprq,
    fcharset,
    cpg,
};

Word wordOf(std::string_view word) {
    static const std::unordered_map<std::string_view, Word> words = [] {
        std::unordered_map<std::string_view, Word> table = {
            {"bin", Word::bin},
            {"ansicpg", Word::ansicpg},
            {"mac", Word::mac},
            {"pc", Word::pc},
            {"pca", Word::pca},
            {"deff", Word::deff},
            {"fonttbl", Word::fonttbl},
            {"listtext", Word::listtext},
            {"pntext", Word::listtext},
            {"field", Word::field},
            {"fldinst", Word::fldinst},
            {"fldrslt", Word::fldrslt},
            {"par", Word::par},
            {"row", Word::par},
            {"page", Word::par},
            {"sect", Word::par},
            {"pard", Word::pard},
            {"plain", Word::plain},
            {"b", Word::b},
            {"i", Word::i},
            {"strike", Word::strike},
            {"striked", Word::strike},
            {"fs", Word::fs},
            {"f", Word::f},
            {"uc", Word::uc},
            {"u", Word::u},
            {"ls", Word::ls},
            {"ilvl", Word::ilvl},
            {"fmodern", Word::fmodern},
            {"fprq", Word::fprq},
            {"fcharset", Word::fcharset},
            {"cpg", Word::cpg},
        };
        for (const char* name : {"colortbl",
                                 "stylesheet",
                                 "info",
                                 "pict",
                                 "object",
                                 "header",
                                 "headerl",
                                 "headerr",
                                 "headerf",
                                 "footer",
                                 "footerl",
                                 "footerr",
                                 "footerf",
                                 "footnote",
                                 "listtable",
                                 "listoverridetable",
                                 "revtbl",
                                 "rsidtbl",
                                 "filetbl",
                                 "themedata",
                                 "colorschememapping",
                                 "latentstyles",
                                 "datastore",
                                 "xmlnstbl",
                                 "generator",
                                 "pgdsctbl",
                                 "mmathPr",
                                 "nonshppict",
                                 "shp",
                                 "shpinst",
                                 "bkmkstart",
                                 "bkmkend",
                                 "docvar",
                                 "userprops",
                                 "pn",
                                 "xe",
                                 "tc",
                                 "txe",
                                 "private",
                                 "expandedcolortbl",
                                 "annotation",
                                 "atnid",
                                 "atnauthor"})
            table.emplace(name, Word::skippedDestination);
        for (const char* name :
             {"emdash", "endash", "bullet", "lquote", "rquote", "ldblquote", "rdblquote", "emspace",
              "enspace", "qmspace", "zwj", "zwnj", "tab", "cell", "line"})
            table.emplace(name, Word::character);
        return table;
    }();
    const auto it = words.find(word);
    return it == words.end() ? Word::other : it->second;
}

QString character(std::string_view word) {
    static const std::unordered_map<std::string_view, char16_t> characters = {
        {"emdash", u'\u2014'},    {"endash", u'\u2013'},  {"bullet", u'\u2022'},
        {"lquote", u'\u2018'},    {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
        {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
        {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
        {"tab", u'\t'},           {"cell", u'\t'},        {"line", u'\u2028'},
    };
    const auto it = characters.find(word);
    return it == characters.end() ? QString() : QString(QChar(it->second));
}

QByteArray codePageName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "EUC-KR";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    default:
        return QByteArray("windows-") + QByteArray::number(codePage);
    }
}

int codePageOfCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0; // the document's code page
    }
}

// The URL of a HYPERLINK field instruction; empty for other fields and local anchors.
QString hyperlinkTarget(const QString& instruction) {
    QStringView rest = TextCharacters::trimmedAll(instruction);
    if (!rest.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
        return QString();
    rest = TextCharacters::trimmedAll(rest.sliced(9));
    if (rest.startsWith(u"\\l"))
        return QString();
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        return (close < 0 ? rest.sliced(1) : rest.sliced(1, close - 1)).toString();
    }
    qsizetype end = 0;
    while (end < rest.size() && !rest[end].isSpace())
        ++end;
    return rest.first(end).toString();
}

class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_data(data) {}

    RichText read() {
        m_stack.push_back(GroupState{});
        while (m_pos < m_data.size())
            step();
        flushBytes();
        endParagraph();
        return std::move(m_result);
    }

private:
    static constexpr int maximumDepth = 256;

    GroupState& state() { return m_stack.back(); }
    int depth() const { return int(m_stack.size()) + m_overflow; }

    void step() {
        const char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            control();
        } else if (c == '\r' || c == '\n') {
            ++m_pos;
        } else {
            ++m_pos;
            if (m_skipCharacters > 0) {
                --m_skipCharacters;
                return;
            }
            m_bytes.append(c);
        }
    }

    void openGroup() {
        flushBytes();
        m_skipCharacters = 0;
        m_groupStart = true;
        if (m_overflow > 0 || m_stack.size() >= maximumDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_stack.back());
    }

    void closeGroup() {
        flushBytes();
        m_skipCharacters = 0;
        m_groupStart = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() <= 1)
            return; // a stray brace
        const Destination closing = state().destination;
        m_stack.pop_back();
        if (closing == Destination::fontTable && state().destination != Destination::fontTable)
            m_fontEntry = -1;
        while (!m_fields.empty() && m_fields.back().depth > depth())
            m_fields.pop_back();
    }

    // A control word, symbol or hex escape at m_pos ("\").
    void control() {
        ++m_pos;
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            controlWord();
            return;
        }
        ++m_pos;
        const bool starts = std::exchange(m_groupStart, false);
        if (c == '\'') {
            if (m_pos + 2 > m_data.size())
                return;
            bool ok = false;
            const int value = QByteArray(m_data.constData() + m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (!ok)
                return;
            if (m_skipCharacters > 0) {
                --m_skipCharacters;
                return;
            }
            m_bytes.append(char(value));
            return;
        }
        if (m_skipCharacters > 0) {
            --m_skipCharacters;
            return;
        }
        switch (c) {
        case '*':
            if (starts)
                m_starred = true;
            m_groupStart = starts;
            break;
        case '\\':
        case '{':
        case '}':
            m_bytes.append(c);
            break;
        case '~':
            flushBytes();
            text(QStringLiteral("\u00a0"));
            break;
        case '_':
            flushBytes();
            text(QStringLiteral("\u2011"));
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break; // "\-" optional hyphen, "\:" and others show nothing
        }
    }

    void controlWord() {
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && m_pos - start < 32 &&
               std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        const std::string_view word(m_data.constData() + start, std::size_t(m_pos - start));
        std::optional<int> parameter;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] == '-')
            ++m_pos;
        while (m_pos < m_data.size() && m_pos - numberStart < 11 &&
               std::isdigit(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        if (m_pos > numberStart) {
            long long value = 0;
            const char* first = m_data.constData() + numberStart;
            const auto [end, error] = std::from_chars(first, m_data.constData() + m_pos, value);
            if (error == std::errc() && end == m_data.constData() + m_pos)
                parameter = int(std::clamp<long long>(value, -2147483647, 2147483647));
            else
                m_pos = numberStart; // a lone "-" is no number
        }
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;

        const bool starts = std::exchange(m_groupStart, false);
        const bool starred = std::exchange(m_starred, false);
        const Word kind = wordOf(word);
        if (kind == Word::bin) {
            flushBytes();
            m_pos += std::max(0, parameter.value_or(0));
            return;
        }
        if (m_skipCharacters > 0) {
            --m_skipCharacters;
            return;
        }
        if (starts && starred && kind != Word::fldinst) {
            flushBytes();
            state().destination = Destination::skip;
            return;
        }
        apply(kind, word, parameter, starts);
    }

    void apply(Word kind, std::string_view word, std::optional<int> parameter, bool startsGroup) {
        GroupState& s = state();
        const bool on = parameter.value_or(1) != 0;
        const auto format = [&](bool& flag) {
            flushBytes();
            flag = on;
        };

        if (s.destination == Destination::skip)
            return;
        if (s.destination == Destination::fontTable) {
            fontTableWord(kind, parameter);
            return;
        }

        switch (kind) {
        case Word::ansicpg:
            m_codePage = parameter.value_or(1252);
            break;
        case Word::mac:
            m_codePage = 10000;
            break;
        case Word::pc:
            m_codePage = 437;
            break;
        case Word::pca:
            m_codePage = 850;
            break;
        case Word::deff:
            m_defaultFont = parameter.value_or(0);
            break;
        case Word::fonttbl:
            flushBytes();
            s.destination = Destination::fontTable;
            break;
        case Word::listtext:
            flushBytes();
            s.destination = Destination::listText;
            m_listText.clear();
            m_hasListText = true;
            break;
        case Word::field:
            flushBytes();
            m_fields.push_back(Field{depth(), QString()});
            break;
        case Word::fldinst:
            flushBytes();
            s.destination = Destination::instruction;
            break;
        case Word::fldrslt:
            flushBytes();
            s.destination = Destination::text;
            if (!m_fields.empty())
                s.link = hyperlinkTarget(m_fields.back().instruction);
            break;
        case Word::skippedDestination:
            if (startsGroup) {
                flushBytes();
                s.destination = Destination::skip;
            }
            break;
        case Word::par:
            paragraph();
            break;
        case Word::pard:
            s.listOverride = 0;
            s.listLevel = 0;
            break;
        case Word::plain:
            flushBytes();
            s.bold = s.italic = s.strikethrough = false;
            s.halfPoints = 24;
            s.font = -1;
            break;
        case Word::b:
            format(s.bold);
            break;
        case Word::i:
            format(s.italic);
            break;
        case Word::strike:
            format(s.strikethrough);
            break;
        case Word::fs:
            flushBytes();
            s.halfPoints = std::clamp(parameter.value_or(24), 1, 32767);
            break;
        case Word::f:
            flushBytes();
            s.font = parameter.value_or(-1);
            break;
        case Word::uc:
            s.unicodeSkip = std::clamp(parameter.value_or(1), 0, 16);
            break;
        case Word::u:
            flushBytes();
            if (parameter) {
                const int unit = *parameter < 0 ? *parameter + 65536 : *parameter;
                text(QString(QChar(char16_t(unit & 0xFFFF))));
                m_skipCharacters = s.unicodeSkip;
            }
            break;
        case Word::ls:
            s.listOverride = parameter.value_or(0);
            break;
        case Word::ilvl:
            s.listLevel = std::clamp(parameter.value_or(0), 0, 8);
            break;
        case Word::character:
            flushBytes();
            text(character(word));
            break;
        default:
            break;
        }
    }

    void fontTableWord(Word kind, std::optional<int> parameter) {
        if (kind == Word::f) {
            m_fontEntry = parameter.value_or(0);
            m_fonts[m_fontEntry] = Font{};
            return;
        }
        if (m_fontEntry < 0)
            return;
        Font& font = m_fonts[m_fontEntry];
        if (kind == Word::fmodern || (kind == Word::fprq && parameter == 1))
            font.monospace = true;
        else if (kind == Word::fcharset)
            font.codePage = codePageOfCharset(parameter.value_or(0));
        else if (kind == Word::cpg)
            font.codePage = parameter.value_or(0);
    }

    const Font* currentFont() const {
        const int index = m_stack.back().font >= 0 ? m_stack.back().font : m_defaultFont;
        const auto it = m_fonts.find(index);
        return it == m_fonts.end() ? nullptr : &it->second;
    }

    QString decode(const QByteArray& bytes) {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(bytes); // ASCII reads the same in every code page
        const Font* font = currentFont();
        int codePage = font && font->codePage ? font->codePage : m_codePage;
        if (codePage == 65001)
            return QString::fromUtf8(bytes);
        if (codePage <= 0)
            codePage = 1252;
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end())
            it = m_decoders
                     .emplace(codePage, QStringDecoder(codePageName(codePage).constData(),
                                                       QStringConverter::Flag::Stateless))
                     .first;
        if (!it->second.isValid())
            return QString::fromLatin1(bytes);
        return it->second.decode(bytes);
    }

    void flushBytes() {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_bytes, QByteArray());
        text(decode(bytes));
    }

    void text(const QString& characters) {
        GroupState& s = state();
        switch (s.destination) {
        case Destination::skip:
            return;
        case Destination::fontTable:
            if (m_fontEntry >= 0) {
                Font& font = m_fonts[m_fontEntry];
                font.name += characters;
                if (font.name.endsWith(u';')) {
                    font.name.chop(1);
                    font.monospace = font.monospace || RichText::isMonospaceFamily(font.name);
                }
            }
            return;
        case Destination::listText:
            m_listText += characters;
            return;
        case Destination::instruction:
            if (!m_fields.empty())
                m_fields.back().instruction += characters;
            return;
        case Destination::text:
            break;
        }
        RichText::Run run;
        run.text = characters;
        run.pointSize = s.halfPoints / 2.0;
        run.bold = s.bold;
        run.italic = s.italic;
        run.strikethrough = s.strikethrough;
        const Font* font = currentFont();
        run.monospace = font && font->monospace;
        run.link = s.link;
        std::vector<RichText::Run>& runs = m_paragraph.runs;
        if (!runs.empty() && sameStyle(runs.back(), run))
            runs.back().text += characters;
        else
            runs.push_back(std::move(run));
    }

    static bool sameStyle(const RichText::Run& a, const RichText::Run& b) {
        return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
               a.monospace == b.monospace && a.strikethrough == b.strikethrough && a.link == b.link;
    }

    void paragraph() {
        flushBytes();
        endParagraph();
    }

    // The paragraph properties in force at its end are the paragraph's.
    void endParagraph() {
        const bool isList = state().listOverride > 0 || m_hasListText;
        if (isList) {
            RichText::ListInfo info;
            info.level = state().listLevel;
            const QStringView marker = TextCharacters::trimmedAll(m_listText);
            qsizetype digits = 0;
            while (digits < marker.size() && marker[digits].isDigit())
                ++digits;
            const bool closed = digits < marker.size() &&
                                (marker[digits] == u'.' || marker[digits] == u')') &&
                                digits + 1 == marker.size();
            if (digits > 0 && closed) {
                info.ordered = true;
                bool ok = false;
                const int number = marker.first(digits).toInt(&ok);
                if (ok)
                    m_paragraph.itemNumber = number;
            } else if (marker.size() >= 2 && (marker.endsWith(u'.') || marker.endsWith(u')')) &&
                       std::all_of(marker.begin(), marker.end() - 1,
                                   [](QChar c) { return c.isLetter(); })) {
                info.ordered = true; // "a." or "iv)"
            }
            m_paragraph.list = info;
        }
        m_result.paragraphs.push_back(std::exchange(m_paragraph, RichText::Paragraph{}));
        m_listText.clear();
        m_hasListText = false;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_stack;
    int m_overflow = 0; // groups beyond the depth limit share the deepest state
    bool m_groupStart = false;
    bool m_starred = false;
    int m_skipCharacters = 0; // the fallback characters after "\uN"
    QByteArray m_bytes;       // text bytes waiting to be decoded in the current code page
    int m_codePage = 1252;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    std::map<int, QStringDecoder> m_decoders; // by code page, made on first use
    int m_fontEntry = -1;
    std::vector<Field> m_fields;
    QString m_listText; // of the current paragraph
    bool m_hasListText = false;
    RichText::Paragraph m_paragraph;
    RichText m_result;
};

} // namespace

std::optional<RichText> read(const QByteArray& rtf) {
    qsizetype start = 0;
    if (rtf.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < rtf.size() && std::isspace(static_cast<unsigned char>(rtf[start])))
        ++start;
    if (!rtf.mid(start, 5).startsWith("{\\rtf"))
        return std::nullopt;
    const QByteArray data = rtf.mid(start);
    return Reader(data).read();
}

} // namespace RtfReader
