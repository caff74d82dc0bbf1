#include "cli/JSONValue.h"

#include <charconv>
#include <cmath>

namespace {

void writeString(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void newline(std::string& out, int depth) {
    out += '\n';
    out.append(std::size_t(depth) * 2, ' ');
}

} // namespace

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
        out += numberText(*d);
    } else if (const std::string* s = std::get_if<std::string>(&m_value)) {
        writeString(out, *s);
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
            writeString(out, key);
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
