#include "cli/JSONValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscapedAscii(std::string& out, char16_t c) {
    switch (c) {
    case u'"':
        out += "\\\"";
        return;
    case u'\\':
        out += "\\\\";
        return;
    case u'\n':
        out += "\\n";
        return;
    case u'\r':
        out += "\\r";
        return;
    case u'\t':
        out += "\\t";
        return;
    case u'\b':
        out += "\\b";
        return;
    case u'\f':
        out += "\\f";
        return;
    default:
        if (c < 0x20) {
            out += "\\u00";
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0xF];
        } else {
            out += char(c);
        }
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
}

// Quotation mark, backslash and control characters escaped; everything else raw UTF-8 (a lone
// surrogate, which has no UTF-8 form, becomes U+FFFD).
void writeString(std::string& out, const char16_t* text, qsizetype size) {
    out += '"';
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\')
                out += char(c);
            else
                appendEscapedAscii(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(text[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
}

void writeKey(std::string& out, const std::string& key) {
    out += '"';
    for (const char c : key) {
        if (static_cast<unsigned char>(c) < 0x80)
            appendEscapedAscii(out, char16_t(c));
        else
            out += c; // keys are UTF-8 already
    }
    out += '"';
}

void newline(std::string& out, int depth) {
    out += '\n';
    out.append(std::size_t(depth) * 2, ' ');
}

} // namespace

JSONValue::JSONValue(Object o) {
    const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
    if (!std::is_sorted(o.begin(), o.end(), byKey))
        std::sort(o.begin(), o.end(), byKey);
    m_value = std::move(o);
}

std::string JSONValue::numberText(double d) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

std::optional<QByteArray> JSONValue::encoded(Style style) const {
    std::string out;
    if (!write(out, style, 0))
        return std::nullopt;
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool JSONValue::write(std::string& out, Style style, int depth) const {
    const bool indented = style == Style::indented;
    if (std::holds_alternative<std::monostate>(m_value)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&m_value)) {
        out += *b ? "true" : "false";
    } else if (const std::int64_t* i = std::get_if<std::int64_t>(&m_value)) {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *i);
        out.append(buffer, end);
    } else if (const double* d = std::get_if<double>(&m_value)) {
        if (!std::isfinite(*d))
            return false;
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        out.append(buffer, end);
    } else if (const QString* s = std::get_if<QString>(&m_value)) {
        writeString(out, reinterpret_cast<const char16_t*>(s->utf16()), s->size());
    } else if (const Array* a = std::get_if<Array>(&m_value)) {
        out += '[';
        bool first = true;
        for (const JSONValue& element : *a) {
            if (!first)
                out += ',';
            first = false;
            if (indented)
                newline(out, depth + 1);
            if (!element.write(out, style, depth + 1))
                return false;
        }
        if (indented && !a->empty())
            newline(out, depth);
        out += ']';
    } else if (const Object* o = std::get_if<Object>(&m_value)) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : *o) {
            if (!first)
                out += ',';
            first = false;
            if (indented)
                newline(out, depth + 1);
            writeKey(out, key);
            out += indented ? " : " : ":";
            if (!member.write(out, style, depth + 1))
                return false;
        }
        if (indented && !o->empty())
            newline(out, depth);
        out += '}';
    }
    return true;
}
