/*
 * Reads RTF bytes in one forward pass into paragraphs of styled runs. Braces push and pop a copy
 * of the formatting state, control words change the top state, and text bytes wait in a buffer
 * until something that affects their meaning is about to change. A flush then decodes them with
 * the code page of the current font and sends them to the current destination: document text, a
 * font name, a list marker or a field instruction. Consecutive text of equal style gathers in one
 * open run, and the end of a paragraph closes that run and works out the list details. Font and
 * link tables fill up along the way, so the reader depends on them coming before the text that
 * uses them.
 */
#include "editor/RtfReader.h"

#include "editor/TextCharacters.h"

#include <QMutex>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace RtfReader {
namespace {

// Where decoded characters go. It is part of the group state, so a nested group inherits its
// parent's destination and the closing brace brings the old one back; sink() turns the value into
// a buffer.
enum class Destination {
    text,        // document text
    skip,        // a destination we do not read
    fontTable,   // font entries: their number, family class, charset and name
    listText,    // the marker text a writer put before a list item ("1.", "•")
    instruction, // a field's instruction ("HYPERLINK \"…\"")
};

// One font table entry. The name is gathered piece by piece and judged once its closing ";"
// arrives; until then monospace can only come from the \fmodern and \fprq words.
struct Font {
    bool monospace = false;
    int codePage = 0; // 0: the document's
    std::u16string name;
};

// Formatting that groups scope, paragraph properties included.
struct GroupState {
    Destination destination = Destination::text;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    int font = -1; // -1: the default font
    // Sizes are in half points, as \fs gives them: 24 is 12 points, the size in force until \fs
    // says otherwise and again after \plain.
    int halfPoints = 24;
    int unicodeSkip = 1;
    int link = 0;         // in the reader's link table; 0: none
    int listOverride = 0; // \lsN: the paragraph belongs to a list
    int listLevel = 0;
};

// A field that is still open. The instruction collects in its own group before \fldrslt reads it,
// and the recorded depth tells closeGroup() when the field is over.
struct Field {
    int depth = 0; // group depth of the field group
    std::u16string instruction;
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

struct WordEntry {
    std::string_view name; // empty: a free slot
    Word word = Word::other;
    char16_t character = 0; // of a Word::character
};

// The words the reader knows, in an open-addressed table: one short hash and one comparison
// for most words.
class WordTable {
public:
    WordTable() {
        // Several words may share one meaning: \row, \page and \sect end a paragraph just as \par
        // does. Names are views of string literals, so the entries own no text.
        static constexpr std::pair<std::string_view, Word> words[] = {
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
        for (const auto& [name, word] : words)
            add(name, word, 0);
        static constexpr std::string_view skipped[] = {"colortbl",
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
                                                       "atnauthor"};
        for (const std::string_view name : skipped)
            add(name, Word::skippedDestination, 0);
        // Table cells become tabs and \row a paragraph end, so "a\cell b\cell\row" gives one
        // paragraph holding a, a tab, b and a tab. The line word becomes U+2028, which keeps the
        // break inside the paragraph.
        static constexpr std::pair<std::string_view, char16_t> characters[] = {
            {"emdash", u'\u2014'},    {"endash", u'\u2013'},  {"bullet", u'\u2022'},
            {"lquote", u'\u2018'},    {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
            {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
            {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
            {"tab", u'\t'},           {"cell", u'\t'},        {"line", u'\u2028'},
        };
        for (const auto& [name, character] : characters)
            add(name, Word::character, character);
    }

    // Probes from the hashed slot until the name matches or a free slot shows that it is absent.
    // The loop has no other exit, so the table must keep at least one free slot. Matching is
    // case-sensitive, and an unknown word yields a shared entry of Word::other.
    const WordEntry& find(std::string_view word) const {
        static const WordEntry other;
        for (std::size_t slot = hash(word);; slot = (slot + 1) % slotCount) {
            const WordEntry& entry = m_entries[slot];
            if (entry.name.empty())
                return other;
            if (entry.name.size() == word.size() &&
                std::equal(word.begin(), word.end(), entry.name.begin()))
                return entry;
        }
    }

private:
    static constexpr std::size_t slotCount = 256; // well above twice the words

    static std::size_t hash(std::string_view word) {
        std::size_t h = word.size();
        for (const char c : word)
            h = h * 31 + static_cast<unsigned char>(c);
        return h % slotCount;
    }

    // The first entry of a name wins.
    void add(std::string_view name, Word word, char16_t character) {
        // Collisions move on to the next slot and wrap at the end of the array. Entries are never
        // removed, which is what lets find() stop at the first free slot.
        std::size_t slot = hash(name);
        while (!m_entries[slot].name.empty()) {
            if (m_entries[slot].name == name)
                return;
            slot = (slot + 1) % slotCount;
        }
        m_entries[slot] = WordEntry{name, word, character};
    }

    std::array<WordEntry, slotCount> m_entries{};
};

const WordEntry& wordOf(std::string_view word) {
    // Built on the first call and shared by later readers; the language guarantees that a local
    // static is initialised once, even when threads arrive together.
    static const WordTable table;
    return table.find(word);
}

// The name under which the converter is asked for a code page. Numbers outside the list become
// "windows-N", so 1251 asks for windows-1251; if the converter does not know the name, the decoder
// is invalid and decode() falls back to Latin-1.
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

// Maps the number after \fcharset to a code page. For example \fcharset204 gives 1251, which then
// takes precedence over the document's code page for text in that font.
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
QString hyperlinkTarget(QStringView instruction) {
    // Given HYPERLINK "a.html" \o "tip", the word's 9 characters are cut off, the closing quote is
    // found at index 7 and the 6 characters between the quotes are returned. The switch \l
    // directly after the word marks a local anchor.
    QStringView rest = TextCharacters::trimmedAll(instruction);
    if (!rest.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
        return QString();
    rest = TextCharacters::trimmedAll(rest.sliced(9));
    if (rest.startsWith(u"\\l"))
        return QString();
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        // Without a closing quote the rest of the instruction is taken as the target.
        return (close < 0 ? rest.sliced(1) : rest.sliced(1, close - 1)).toString();
    }
    // An unquoted target runs up to the first white space, so switches after it are left out.
    qsizetype end = 0;
    while (end < rest.size() && !rest[end].isSpace())
        ++end;
    return rest.first(end).toString();
}

// The units as they are: QString::fromUtf16 would drop a leading U+FEFF and mend lone
// surrogates.
QString toQString(std::u16string_view units) {
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

// ASCII letters only, whatever the locale. Bytes from 0x80 up, negative where char is signed, do
// not match, so they end a control word.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code pages whose every byte stands for itself alone, so that a table of 256 entries
// decodes them.
bool isSingleByte(int codePage) {
    switch (codePage) {
    case 437:
    case 850:
    case 874:
    case 10000:
        return true;
    default:
        return codePage >= 1250 && codePage <= 1258;
    }
}

using ByteTable = std::array<char16_t, 256>;

// The table of a single-byte code page whose every byte the converter reads as one unit; none
// for other code pages. Made once per code page and kept.
const ByteTable* byteTable(int codePage, QStringDecoder& decoder) {
    static QBasicMutex mutex;
    static std::map<int, std::optional<ByteTable>> tables;
    // The map is shared by decoders in whatever thread they run. The returned pointer remains
    // valid after the lock is released, because std::map does not move its nodes and nothing here
    // erases an entry or changes a finished table.
    const QMutexLocker lock(&mutex);
    const auto known = tables.find(codePage);
    if (known != tables.end())
        return known->second ? &*known->second : nullptr;
    // The empty entry goes in before the checks, so a code page that gets no table is remembered
    // too and is not probed again.
    std::optional<ByteTable>& table = tables[codePage];
    if (!isSingleByte(codePage))
        return nullptr;
    ByteTable units{};
    // Each byte is decoded on its own to learn its unit. This relies on the decoder being
    // stateless: no byte may influence the next one.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString unit = decoder.decode(QByteArrayView(&c, 1));
        if (unit.size() != 1)
            return nullptr; // the converter then decodes every text
        units[std::size_t(byte)] = unit.front().unicode();
    }
    table = units;
    return &*table;
}

// A decoder for one code page: a byte table for single-byte code pages, else the converter.
class CodePageDecoder {
public:
    // Stateless means that no partial character is carried from one call to the next, so both
    // bytes of a double-byte character have to arrive in the same append(). The reader sees to
    // that by collecting bytes before it decodes.
    explicit CodePageDecoder(int codePage)
        : m_decoder(codePageName(codePage).constData(), QStringConverter::Flag::Stateless) {
        if (m_decoder.isValid())
            m_table = byteTable(codePage, m_decoder);
    }

    bool isValid() const { return m_decoder.isValid(); }

    void append(std::u16string& out, std::string_view bytes) {
        if (!m_table) {
            const QString text =
                m_decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            out.append(QStringView(text).utf16(), std::size_t(text.size()));
            return;
        }
        for (const char c : bytes)
            out.push_back((*m_table)[static_cast<unsigned char>(c)]);
    }

private:
    QStringDecoder m_decoder;
    const ByteTable* m_table = nullptr;
};

// The character style of a run, compared when text is added to the paragraph's last run.
struct Style {
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool monospace = false;
    int link = 0;
};

// The bytes that end a stretch of text: braces, backslash and line ends.
constexpr std::array<bool, 256> endsText = [] {
    std::array<bool, 256> table{};
    for (const char c : {'{', '}', '\\', '\r', '\n'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// Reads one document and is then spent, since read() moves the result out. It holds only a view of
// the data, so the bytes must outlive it. Methods that change the font, style, destination or
// group call flushBytes() first, because waiting bytes belong to the state they were read in.
class Reader {
public:
    explicit Reader(std::string_view data)
        : m_data(data) {
        m_links.emplace_back(); // index 0: no link
    }

    RichText read() {
        // A base state lies under the document's own group, so state() has something to return
        // even after the last brace has closed.
        m_stack.push_back(GroupState{});
        while (m_pos < size())
            step();
        // The last paragraph needs no \par to be kept. Conversely, "{\rtf1 a\par}" gives two
        // paragraphs, the second without runs.
        flushBytes();
        endParagraph();
        return std::move(m_result);
    }

private:
    static constexpr int maximumDepth = 256;

    qsizetype size() const { return qsizetype(m_data.size()); }
    GroupState& state() { return m_stack.back(); }
    // Groups beyond the limit count as well, so a field's recorded depth remains comparable
    // although those groups have no state of their own.
    int depth() const { return int(m_stack.size()) + m_overflow; }

    // Every branch moves m_pos forward by at least one byte, which is what makes the loop in
    // read() end. Bare line ends in RTF carry no text and are passed over, without flushing the
    // waiting bytes.
    void step() {
        switch (m_data[std::size_t(m_pos)]) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\':
            control();
            break;
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            plainText();
            break;
        }
    }

    // Text bytes up to the next brace, backslash or line end, after the fallback characters
    // a "\uN" still skips.
    void plainText() {
        qsizetype start = m_pos;
        // The first byte can be taken unchecked, since step() has already ruled out braces,
        // backslash and line ends.
        qsizetype end = m_pos + 1;
        while (end < size() && !endsText[static_cast<unsigned char>(m_data[std::size_t(end)])])
            ++end;
        m_pos = end;
        if (m_skipCharacters > 0) {
            const qsizetype skipped = std::min<qsizetype>(m_skipCharacters, end - start);
            m_skipCharacters -= int(skipped);
            start += skipped;
        }
        // Bytes are decoded in the destination they were read in; a skipped one drops them.
        if (state().destination != Destination::skip)
            m_bytes.append(m_data.substr(std::size_t(start), std::size_t(end - start)));
    }

    void openGroup() {
        flushBytes();
        m_skipCharacters = 0;
        m_groupStart = true;
        if (m_overflow > 0 || m_stack.size() >= maximumDepth) {
            ++m_overflow;
            return;
        }
        // The new group starts as a copy of its parent. Changes made inside therefore vanish when
        // the copy is popped, with no need to undo them one by one.
        m_stack.push_back(m_stack.back());
    }

    void closeGroup() {
        // This has to come before the pop: the bytes still waiting were read with the closing
        // group's font, style and destination.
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
        // Closing a single font's group leads back into the font table and keeps the entry;
        // leaving the table itself clears it.
        if (closing == Destination::fontTable && state().destination != Destination::fontTable)
            m_fontEntry = -1;
        // For "{\rtf1{\field{\*\fldinst …}{\fldrslt …}}}" the field is recorded at depth 3.
        // Closing the instruction group returns to depth 3 and keeps it, so \fldrslt can still
        // read the instruction; closing the field group gives depth 2 and drops it.
        while (!m_fields.empty() && m_fields.back().depth > depth())
            m_fields.pop_back();
    }

    // A control word, symbol or hex escape at m_pos ("\").
    void control() {
        ++m_pos;
        if (m_pos >= size())
            return;
        const char c = m_data[std::size_t(m_pos)];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        // Taken and cleared in one go: from here on, a word in this group no longer counts as its
        // start. The "\*" case below puts the mark back.
        const bool starts = std::exchange(m_groupStart, false);
        if (c == '\'') {
            // Both digits must be present before they are read; this keeps a cut-off escape at the
            // end from reading beyond the data.
            if (m_pos + 2 > size())
                return;
            const char* digits = m_data.data() + m_pos;
            m_pos += 2;
            int value = 0;
            if (const int high = hexValue(digits[0]), low = hexValue(digits[1]);
                high >= 0 && low >= 0) {
                value = high * 16 + low;
            } else {
                bool ok = false;
                // A pair that is not two plain hex digits is offered to Qt's number parser, and
                // dropped if that refuses it as well. The position has already moved past both
                // characters.
                value = QByteArray(digits, 2).toInt(&ok, 16);
                if (!ok)
                    return;
            }
            if (m_skipCharacters > 0) {
                --m_skipCharacters;
                return;
            }
            if (state().destination != Destination::skip)
                m_bytes.push_back(char(value));
            return;
        }
        // A control symbol counts as one fallback character and then has no other effect.
        if (m_skipCharacters > 0) {
            --m_skipCharacters;
            return;
        }
        switch (c) {
        case '*':
            if (starts)
                m_starred = true;
            // "\*" must leave the group start in force, because the destination word it marks
            // comes next and is still to be seen as the group's first.
            m_groupStart = starts;
            break;
        case '\\':
        case '{':
        case '}':
            if (state().destination != Destination::skip)
                m_bytes.push_back(c);
            break;
        case '~':
            // Characters that bypass the byte buffer need this flush, otherwise they would land
            // ahead of the text read before them.
            flushBytes();
            text(u"\u00a0");
            break;
        case '_':
            flushBytes();
            text(u"\u2011");
            break;
        case '\r':
        case '\n':
            // A backslash directly before a line end means the same as \par.
            paragraph();
            break;
        default:
            break; // "\-" optional hyphen, "\:" and others show nothing
        }
    }

    void controlWord() {
        const qsizetype start = m_pos;
        while (m_pos < size() && m_pos - start < 32 && isLetter(m_data[std::size_t(m_pos)]))
            ++m_pos;
        const std::string_view word = m_data.substr(std::size_t(start), std::size_t(m_pos - start));
        std::optional<int> parameter;
        const qsizetype numberStart = m_pos;
        if (m_pos < size() && m_data[std::size_t(m_pos)] == '-')
            ++m_pos;
        // The number may take 11 characters with its sign, enough for -2147483647. Eleven digits
        // still fit long long, so 99999999999 parses and is then clamped to 2147483647 without
        // overflowing int.
        while (m_pos < size() && m_pos - numberStart < 11 && isDigit(m_data[std::size_t(m_pos)]))
            ++m_pos;
        if (m_pos > numberStart) {
            long long value = 0;
            const char* first = m_data.data() + numberStart;
            const char* last = m_data.data() + m_pos;
            const auto [end, error] = std::from_chars(first, last, value);
            if (error == std::errc() && end == last)
                parameter = int(std::clamp<long long>(value, -2147483647, 2147483647));
            else
                m_pos = numberStart; // a lone "-" is no number
        }
        // One space after a control word is its delimiter and not text; a second space would be
        // text.
        if (m_pos < size() && m_data[std::size_t(m_pos)] == ' ')
            ++m_pos;

        const bool starts = std::exchange(m_groupStart, false);
        const bool starred = std::exchange(m_starred, false);
        const WordEntry& entry = wordOf(word);
        // Binary data is handled before the fallback and destination checks, as its bytes may look
        // like braces or backslashes and have to be stepped over even inside a skipped picture. A
        // negative length counts as 0, so the position cannot move back; one beyond the end simply
        // ends the reading.
        if (entry.word == Word::bin) {
            flushBytes();
            m_pos += std::max(0, parameter.value_or(0));
            return;
        }
        if (m_skipCharacters > 0) {
            --m_skipCharacters;
            return;
        }
        // "\*" marks a destination that a reader may ignore if it does not know it. Here that
        // applies to each starred word except \fldinst, which carries the link targets and is
        // commonly written with the star.
        if (starts && starred && entry.word != Word::fldinst) {
            flushBytes();
            state().destination = Destination::skip;
            return;
        }
        apply(entry, parameter, starts);
    }

    // Acts on one word in the current state. A toggle without a number is on and with 0 is off: \b
    // turns bold on, \b0 turns it off.
    void apply(const WordEntry& entry, std::optional<int> parameter, bool startsGroup) {
        GroupState& s = state();
        const bool on = parameter.value_or(1) != 0;
        const auto format = [&](bool& flag) {
            flushBytes();
            flag = on;
        };

        // Nested groups copy the skip, so formatting and destination words anywhere inside a
        // skipped group have no effect, and the closing brace ends it.
        if (s.destination == Destination::skip)
            return;
        // Words mean something else in the font table: \f starts an entry there and must not
        // select a font for text.
        if (s.destination == Destination::fontTable) {
            fontTableWord(entry.word, parameter);
            return;
        }

        switch (entry.word) {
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
            m_currentFontKnown = false;
            break;
        case Word::fonttbl:
            flushBytes();
            s.destination = Destination::fontTable;
            break;
        case Word::listtext:
            flushBytes();
            s.destination = Destination::listText;
            // Each marker starts afresh. The flag alone is enough to make the paragraph a list
            // item, even without \ls or when the marker text turns out empty.
            m_listText.clear();
            m_hasListText = true;
            break;
        case Word::field:
            flushBytes();
            m_fields.push_back(Field{depth(), {}});
            break;
        case Word::fldinst:
            flushBytes();
            s.destination = Destination::instruction;
            break;
        case Word::fldrslt:
            flushBytes();
            s.destination = Destination::text;
            if (!m_fields.empty())
                s.link = linkIndex(hyperlinkTarget(m_fields.back().instruction));
            break;
        case Word::skippedDestination:
            // These names count as destinations only at the start of a group; elsewhere the word
            // is ignored and the text around it is kept.
            if (startsGroup) {
                flushBytes();
                s.destination = Destination::skip;
            }
            break;
        case Word::par:
            paragraph();
            break;
        case Word::pard:
            // Resets only the list properties; character formatting stays until \plain.
            s.listOverride = 0;
            s.listLevel = 0;
            break;
        case Word::plain:
            flushBytes();
            // The link is left alone: it belongs to the field, and \plain inside a link's text
            // must not end it.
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
                const char16_t character = char16_t(unit & 0xFFFF);
                text(std::u16string_view(&character, 1));
                m_skipCharacters = s.unicodeSkip;
            }
            break;
        case Word::ls:
            s.listOverride = parameter.value_or(0);
            break;
        case Word::ilvl:
            // Nine levels, 0 to 8; a number outside is moved to the nearest end.
            s.listLevel = std::clamp(parameter.value_or(0), 0, 8);
            break;
        case Word::character:
            flushBytes();
            text(std::u16string_view(&entry.character, 1));
            break;
        default:
            break;
        }
    }

    void fontTableWord(Word kind, std::optional<int> parameter) {
        if (kind == Word::f) {
            m_fontEntry = parameter.value_or(0);
            // A number defined again starts over with an empty entry. The cached lookup is dropped
            // because it may have found no font under this number.
            m_fonts[m_fontEntry] = Font{};
            m_currentFontKnown = false;
            return;
        }
        if (m_fontEntry < 0)
            return;
        Font& font = m_fonts[m_fontEntry];
        // \fmodern is the family of fixed-pitch fonts and \fprq1 states fixed pitch outright. A
        // missing number does not equal 1, so a bare \fprq decides nothing.
        if (kind == Word::fmodern || (kind == Word::fprq && parameter == 1))
            font.monospace = true;
        else if (kind == Word::fcharset)
            font.codePage = codePageOfCharset(parameter.value_or(0));
        else if (kind == Word::cpg)
            font.codePage = parameter.value_or(0);
    }

    // The link table keeps each target once in a row, so that a run's link is an index.
    int linkIndex(const QString& target) {
        if (target.isEmpty())
            return 0;
        // Only the latest target is compared, so A, B, A gets indices 1, 2 and 3; sameStyle()
        // compares the texts to make up for that. Entries are not removed, so an index held in a
        // group or style stays valid.
        if (m_links.back() != target)
            m_links.push_back(target);
        return int(m_links.size() - 1);
    }

    // Fonts are looked up by number on every text; the answer holds until the font number or
    // the table changes.
    const Font* currentFont() {
        const int index = m_stack.back().font >= 0 ? m_stack.back().font : m_defaultFont;
        if (!m_currentFontKnown || index != m_currentFontIndex) {
            const auto it = m_fonts.find(index);
            // The pointer may be kept while other fonts are added, since std::map leaves existing
            // nodes in place.
            m_currentFont = it == m_fonts.end() ? nullptr : &it->second;
            m_currentFontIndex = index;
            m_currentFontKnown = true;
        }
        return m_currentFont;
    }

    // Each byte as the unit of the same value.
    static void appendLatin1(std::u16string& out, std::string_view bytes) {
        const std::size_t start = out.size();
        out.resize(start + bytes.size());
        std::transform(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(start),
                       [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    }

    void decode(std::u16string& out, std::string_view bytes) {
        // ASCII reads the same in every code page.
        const std::size_t start = out.size();
        appendLatin1(out, bytes);
        // The bytes are first appended as they are. If one of them is 0x80 or above, the attempt
        // is cut off again and the same bytes go through the code page.
        if (std::all_of(out.begin() + std::ptrdiff_t(start), out.end(),
                        [](char16_t c) { return c < 0x80; }))
            return;
        out.resize(start);
        const Font* font = currentFont();
        // The font's own code page comes first, then the document's; 0 in the font means it has
        // none. Code page 65001 is UTF-8 and uses Qt's own reader, and a document value of 0 or
        // below becomes 1252.
        int codePage = font && font->codePage ? font->codePage : m_codePage;
        if (codePage == 65001) {
            const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            out.append(QStringView(text).utf16(), std::size_t(text.size()));
            return;
        }
        if (codePage <= 0)
            codePage = 1252;
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end())
            it = m_decoders.emplace(codePage, std::make_unique<CodePageDecoder>(codePage)).first;
        if (!it->second->isValid()) {
            appendLatin1(out, bytes);
            return;
        }
        it->second->append(out, bytes);
    }

    // Decodes the waiting bytes in the state now on top, so it has to run before that state
    // changes and before characters are added directly. Bytes whose destination has no buffer are
    // dropped, and the buffer is emptied either way.
    void flushBytes() {
        if (m_bytes.empty())
            return;
        if (std::u16string* out = sink()) {
            decode(*out, m_bytes);
            added();
        }
        m_bytes.clear();
    }

    void text(std::u16string_view characters) {
        if (std::u16string* out = sink()) {
            out->append(characters);
            added();
        }
    }

    // Where the characters of the current destination go; none when they are dropped. In
    // document text a style unlike the last run's starts a run.
    std::u16string* sink() {
        GroupState& s = state();
        switch (s.destination) {
        case Destination::skip:
            return nullptr;
        case Destination::fontTable:
            return m_fontEntry >= 0 ? &m_fonts[m_fontEntry].name : nullptr;
        case Destination::listText:
            return &m_listText;
        case Destination::instruction:
            return m_fields.empty() ? nullptr : &m_fields.back().instruction;
        case Destination::text:
            break;
        }
        const Font* font = currentFont();
        const Style style{s.halfPoints, s.bold, s.italic, s.strikethrough, font && font->monospace,
                          s.link};
        if (!m_runOpen || !sameStyle(m_lastStyle, style)) {
            // The old run has to be closed before m_lastStyle is overwritten, since closeRun()
            // takes the run's formatting from it.
            closeRun();
            m_runOpen = true;
            m_lastStyle = style;
        }
        return &m_runText;
    }

    // A ";" ends a font's name in the font table.
    void added() {
        if (state().destination != Destination::fontTable || m_fontEntry < 0)
            return;
        Font& font = m_fonts[m_fontEntry];
        // Called after each append, so a name split over several pieces is judged only once it
        // ends. "Courier New;" loses its ";" and matches by name; a monospace mark set earlier by
        // a word is kept.
        if (font.name.ends_with(u';')) {
            font.name.pop_back();
            font.monospace = font.monospace || RichText::isMonospaceFamily(toQString(font.name));
        }
    }

    // The run's text gathers in one buffer and is copied out once, at its exact size.
    void closeRun() {
        if (!std::exchange(m_runOpen, false))
            return;
        RichText::Run& run = m_runs.emplace_back();
        run.text = toQString(m_runText);
        // Half points become points here: 25 gives 12.5.
        run.pointSize = m_lastStyle.halfPoints / 2.0;
        run.bold = m_lastStyle.bold;
        run.italic = m_lastStyle.italic;
        run.strikethrough = m_lastStyle.strikethrough;
        run.monospace = m_lastStyle.monospace;
        run.link = m_links[std::size_t(m_lastStyle.link)];
        m_runText.clear();
    }

    bool sameStyle(const Style& a, const Style& b) const {
        return a.halfPoints == b.halfPoints && a.bold == b.bold && a.italic == b.italic &&
               a.monospace == b.monospace && a.strikethrough == b.strikethrough &&
               (a.link == b.link || m_links[std::size_t(a.link)] == m_links[std::size_t(b.link)]);
    }

    void paragraph() {
        // Bytes still waiting belong to the paragraph that is ending and must reach its runs
        // first.
        flushBytes();
        endParagraph();
    }

    // The paragraph properties in force at its end are the paragraph's.
    void endParagraph() {
        RichText::Paragraph paragraph;
        // Either sign will do: a positive \ls or a marker text. With \ls and no marker, the item
        // counts as bulleted.
        const bool isList = state().listOverride > 0 || m_hasListText;
        if (isList) {
            RichText::ListInfo info;
            info.level = state().listLevel;
            const QStringView marker = TextCharacters::trimmedAll(QStringView(m_listText));
            qsizetype digits = 0;
            while (digits < marker.size() && marker[digits].isDigit())
                ++digits;
            const bool closed = digits < marker.size() &&
                                (marker[digits] == u'.' || marker[digits] == u')') &&
                                digits + 1 == marker.size();
            // The marker must be digits and one closing sign, nothing more. For "3." digits is 1,
            // the sign stands at index 1 and the size is 2, so the item is ordered with number 3.
            if (digits > 0 && closed) {
                info.ordered = true;
                bool ok = false;
                const int number = marker.first(digits).toInt(&ok);
                // A number too large for int, such as 99999999999, leaves the item ordered but
                // without a number.
                if (ok)
                    paragraph.itemNumber = number;
            } else if (marker.size() >= 2 && (marker.endsWith(u'.') || marker.endsWith(u')')) &&
                       std::all_of(marker.begin(), marker.end() - 1,
                                   [](QChar c) { return c.isLetter(); })) {
                info.ordered = true; // "a." or "iv)"
            }
            paragraph.list = info;
        }
        // The open run has to join m_runs before the runs are moved out. A paragraph without text
        // is still added, with no runs, so blank lines survive.
        closeRun();
        paragraph.runs.assign(std::make_move_iterator(m_runs.begin()),
                              std::make_move_iterator(m_runs.end()));
        m_runs.clear();
        m_result.paragraphs.push_back(std::move(paragraph));
        // Cleared for the next paragraph, which would otherwise take over this one's marker and
        // become a list item.
        m_listText.clear();
        m_hasListText = false;
    }

    const std::string_view m_data;
    qsizetype m_pos = 0;
    // Holds at least the base state from the start of read() on; closeGroup() refuses to pop the
    // last one.
    std::vector<GroupState> m_stack;
    int m_overflow = 0; // groups beyond the depth limit share the deepest state
    // Set by "{" and cleared by "}" and by the next control word or symbol; "\*" sets it again.
    bool m_groupStart = false;
    bool m_starred = false;
    int m_skipCharacters = 0; // the fallback characters after "\uN"
    std::string m_bytes;      // text bytes waiting to be decoded in the current code page
    int m_codePage = 1252;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    const Font* m_currentFont = nullptr;
    int m_currentFontIndex = 0;
    bool m_currentFontKnown = false;
    std::map<int, std::unique_ptr<CodePageDecoder>> m_decoders; // by code page, made on first use
    int m_fontEntry = -1;
    std::vector<Field> m_fields;
    std::vector<QString> m_links;
    std::u16string m_listText; // of the current paragraph
    bool m_hasListText = false;
    std::vector<RichText::Run> m_runs; // of the current paragraph, the open run aside
    std::u16string m_runText;          // of the open run
    Style m_lastStyle;                 // of the open run
    bool m_runOpen = false;
    RichText m_result;
};

} // namespace

std::optional<RichText> read(const QByteArray& rtf) {
    const std::string_view data(rtf.constData(), std::size_t(rtf.size()));
    // A UTF-8 byte order mark and leading white space are allowed before the signature; otherwise
    // the data must begin with "{\rtf" or there is no result. The reader then starts at that
    // brace, and \rtf itself is ignored as an unknown word.
    std::size_t start = data.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < data.size() &&
           (data[start] == ' ' || (data[start] >= '\t' && data[start] <= '\r')))
        ++start;
    if (!data.substr(start).starts_with("{\\rtf"))
        return std::nullopt;
    return Reader(data.substr(start)).read();
}

} // namespace RtfReader
