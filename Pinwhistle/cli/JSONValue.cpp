#include "cli/JSONValue.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

// The document being written: a byte buffer that grows ahead of the writes, so that the inner
// loops store bytes through a plain pointer. QByteArray leaves grown room uninitialised and
// hands its bytes over without a copy.
class JSONOutput {
public:
    JSONOutput() = default;
    // Bytes beyond a few dozen KiB go on to `sink` as they are written.
    explicit JSONOutput(const JSONValue::Sink* sink)
        : m_sink(sink) {}

    // Room for at least `n` more bytes, at the end of what is written.
    char* reserve(std::size_t n) {
        if (m_length + n > std::size_t(m_bytes.size()))
            m_bytes.resize(
                qsizetype(std::max(std::size_t(m_bytes.size()) * 2, m_length + n + 4096)));
        return m_bytes.data() + m_length;
    }
    void commit(const char* end) { m_length = std::size_t(end - m_bytes.data()); }
    void append(const char* text, std::size_t n) {
        char* p = reserve(n);
        std::memcpy(p, text, n);
        commit(p + n);
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(char c) { append(&c, 1); }
    QByteArray take() {
        m_bytes.truncate(qsizetype(m_length));
        m_length = 0;
        return std::move(m_bytes);
    }
    std::string_view view() const { return std::string_view(m_bytes.constData(), m_length); }
    std::size_t size() const { return m_length; }

    // Hands what is written on to the sink once there is enough of it (all of it with 0).
    void pass(std::size_t atLeast = std::size_t(1) << 16) {
        if (!m_sink || m_length < atLeast || m_length == 0)
            return;
        m_refused = m_refused || !(*m_sink)(m_bytes.constData(), m_length);
        m_length = 0;
    }
    bool refused() const { return m_refused; }

private:
    QByteArray m_bytes;
    std::size_t m_length = 0;
    const JSONValue::Sink* m_sink = nullptr;
    bool m_refused = false;
};

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

char* putEscapedAscii(char* p, char16_t c) {
    const char* escape = nullptr;
    switch (c) {
    case u'"':
        escape = "\\\"";
        break;
    case u'\\':
        escape = "\\\\";
        break;
    case u'\n':
        escape = "\\n";
        break;
    case u'\r':
        escape = "\\r";
        break;
    case u'\t':
        escape = "\\t";
        break;
    case u'\b':
        escape = "\\b";
        break;
    case u'\f':
        escape = "\\f";
        break;
    default:
        if (c >= 0x20) {
            *p++ = char(c);
            return p;
        }
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hexDigits[c >> 4];
        *p++ = hexDigits[c & 0xF];
        return p;
    }
    *p++ = escape[0];
    *p++ = escape[1];
    return p;
}

char* putUtf8(char* p, char32_t c) {
    if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = char(0x80 | (c & 0x3F));
    return p;
}

// Quotation mark, backslash and control characters escaped; everything else raw UTF-8 (a lone
// surrogate, which has no UTF-8 form, becomes U+FFFD).
void writeString(JSONOutput& out, const char16_t* text, qsizetype size) {
    out.append('"');
    // A piece at a time, so that a long text (a note's body) passes on as it is written; a
    // piece never ends between the halves of a surrogate pair.
    constexpr qsizetype piece = 1 << 14;
    for (qsizetype begin = 0; begin < size;) {
        qsizetype end = std::min(size, begin + piece);
        if (end < size && QChar::isHighSurrogate(text[end - 1]))
            --end;
        // At most six bytes per UTF-16 unit ("\u001f").
        char* p = out.reserve(std::size_t(end - begin) * 6);
        for (qsizetype i = begin; i < end; ++i) {
            const char16_t c = text[i];
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\')
                    *p++ = char(c);
                else
                    p = putEscapedAscii(p, c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                       QChar::isLowSurrogate(text[i + 1])) {
                p = putUtf8(p, QChar::surrogateToUcs4(c, text[i + 1]));
                ++i;
            } else if (QChar::isSurrogate(c)) {
                p = putUtf8(p, 0xFFFD);
            } else {
                p = putUtf8(p, c);
            }
        }
        out.commit(p);
        out.pass();
        begin = end;
    }
    out.append('"');
}

// Keys are ASCII by the records' own definition; other bytes pass through as UTF-8.
void writeKey(JSONOutput& out, const std::string& key) {
    char* p = out.reserve(key.size() * 6 + 2);
    *p++ = '"';
    for (const char c : key) {
        if (static_cast<unsigned char>(c) < 0x80)
            p = putEscapedAscii(p, char16_t(c));
        else
            *p++ = c;
    }
    *p++ = '"';
    out.commit(p);
}

void newline(JSONOutput& out, int depth) {
    char* p = out.reserve(std::size_t(depth) * 2 + 1);
    *p++ = '\n';
    p = std::fill_n(p, std::size_t(depth) * 2, ' ');
    out.commit(p);
}

} // namespace

JSONValue::JSONValue(Object o) {
    const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
    if (!std::is_sorted(o.begin(), o.end(), byKey))
        std::sort(o.begin(), o.end(), byKey);
    m_value = std::move(o);
}

JSONValue JSONValue::generated(std::size_t count, std::function<JSONValue(std::size_t)> element) {
    return generatedSome(count, [element = std::move(element)](std::size_t i) {
        return std::optional<JSONValue>(element(i));
    });
}

JSONValue JSONValue::generatedSome(std::size_t count,
                                   std::function<std::optional<JSONValue>(std::size_t)> element) {
    JSONValue value;
    value.m_value = std::make_shared<const Generated>(Generated{count, std::move(element)});
    return value;
}

std::size_t JSONValue::elementCount() const {
    if (const Array* array = std::get_if<Array>(&m_value))
        return array->size();
    if (const auto* generated = std::get_if<std::shared_ptr<const Generated>>(&m_value))
        return (*generated)->count;
    return 0;
}

bool JSONValue::writeElement(std::size_t i, JSONOutput& out, Style style, int depth,
                             bool& written) const {
    const auto separate = [&] {
        if (written)
            out.append(',');
        if (style == Style::indented)
            newline(out, depth);
        written = true;
    };
    if (const Array* array = std::get_if<Array>(&m_value)) {
        separate();
        return (*array)[i].write(out, style, depth);
    }
    const std::optional<JSONValue> element =
        std::get<std::shared_ptr<const Generated>>(m_value)->element(i);
    if (!element)
        return true;
    separate();
    return element->write(out, style, depth);
}

std::string JSONValue::numberText(double d) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

namespace {

constexpr std::size_t sliceSize = 64;

// One run of a long array's elements, written on a helper thread.
struct Slice {
    JSONOutput text;
    bool written = false; // holds at least one element
    bool ok = true;
};

} // namespace

std::optional<QByteArray> JSONValue::encoded(Style style) const {
    const std::size_t count = elementCount();
    if (count <= sliceSize) {
        JSONOutput out;
        if (!write(out, style, 0))
            return std::nullopt;
        return out.take();
    }
    // A long list (every note of a vault) is written in slices on several threads and the
    // slices joined in order: the same bytes as one pass.
    const std::size_t slices = (count + sliceSize - 1) / sliceSize;
    std::vector<Slice> parts(slices);
    Parallel::forEachIndex(slices, [&](std::size_t slice) {
        const std::size_t end = std::min(count, (slice + 1) * sliceSize);
        for (std::size_t i = slice * sliceSize; i < end && parts[slice].ok; ++i)
            parts[slice].ok = writeElement(i, parts[slice].text, style, 1, parts[slice].written);
    });
    std::size_t total = 0;
    for (const Slice& part : parts) {
        if (!part.ok)
            return std::nullopt;
        total += part.text.size() + 1;
    }
    JSONOutput out;
    out.reserve(total + 2);
    out.append('[');
    bool written = false;
    for (const Slice& part : parts) {
        if (!part.written)
            continue;
        if (written)
            out.append(',');
        out.append(part.text.view());
        written = true;
    }
    if (style == Style::indented && written)
        newline(out, 0);
    out.append(']');
    return out.take();
}

bool JSONValue::encodeTo(Style style, const Sink& sink) const {
    if (!std::holds_alternative<std::shared_ptr<const Generated>>(m_value)) {
        JSONOutput out(&sink);
        if (!write(out, style, 0))
            return false;
        out.pass(0);
        return !out.refused();
    }
    // Slices are made ahead on helper threads and handed over in order, in pieces of at least
    // 64 KiB, so that the document streams out while the rest is still being read.
    const std::size_t count = elementCount();
    const std::size_t slices = (count + sliceSize - 1) / sliceSize;
    JSONOutput pending;
    pending.append('[');
    bool ok = true;
    bool written = false;
    const auto flush = [&](std::size_t atLeast) {
        if (ok && pending.size() >= atLeast) {
            ok = sink(pending.view().data(), pending.size());
            pending.take();
        }
    };
    Parallel::inOrder(
        slices,
        [&](std::size_t slice) {
            Slice part;
            const std::size_t end = std::min(count, (slice + 1) * sliceSize);
            for (std::size_t i = slice * sliceSize; i < end && part.ok; ++i)
                part.ok = writeElement(i, part.text, style, 1, part.written);
            return part;
        },
        [&](std::size_t, Slice part) {
            ok = ok && part.ok;
            if (!ok || !part.written)
                return;
            if (written)
                pending.append(',');
            pending.append(part.text.view());
            written = true;
            flush(std::size_t(1) << 16);
        },
        Parallel::FileTable::perThread);
    if (style == Style::indented && written)
        newline(pending, 0);
    pending.append(']');
    flush(0);
    return ok;
}

bool JSONValue::write(JSONOutput& out, Style style, int depth) const {
    const bool indented = style == Style::indented;
    if (std::holds_alternative<std::monostate>(m_value)) {
        out.append("null");
    } else if (const bool* b = std::get_if<bool>(&m_value)) {
        out.append(*b ? std::string_view("true") : std::string_view("false"));
    } else if (const std::int64_t* i = std::get_if<std::int64_t>(&m_value)) {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *i);
        out.append(buffer, std::size_t(end - buffer));
    } else if (const double* d = std::get_if<double>(&m_value)) {
        if (!std::isfinite(*d))
            return false;
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        out.append(buffer, std::size_t(end - buffer));
    } else if (const QString* s = std::get_if<QString>(&m_value)) {
        writeString(out, reinterpret_cast<const char16_t*>(s->utf16()), s->size());
    } else if (std::holds_alternative<Array>(m_value) ||
               std::holds_alternative<std::shared_ptr<const Generated>>(m_value)) {
        out.append('[');
        const std::size_t count = elementCount();
        bool written = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!writeElement(i, out, style, depth + 1, written))
                return false;
        }
        if (indented && written)
            newline(out, depth);
        out.append(']');
    } else if (const Object* o = std::get_if<Object>(&m_value)) {
        out.append('{');
        bool first = true;
        for (const auto& [key, member] : *o) {
            if (!first)
                out.append(',');
            first = false;
            if (indented)
                newline(out, depth + 1);
            writeKey(out, key);
            out.append(indented ? std::string_view(" : ") : std::string_view(":"));
            if (!member.write(out, style, depth + 1))
                return false;
        }
        if (indented && !o->empty())
            newline(out, depth);
        out.append('}');
    }
    return true;
}
