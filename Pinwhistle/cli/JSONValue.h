#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class JSONOutput;

// One JSON value as the command line writes it. An object's members are kept in ascending byte
// order of their keys (every key the command line writes is ASCII), so the written order never
// depends on how a record was built. Texts stay QStrings until they are written, so building a
// record copies no text.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Member = std::pair<std::string, JSONValue>;
    using Object = std::vector<Member>; // keys unique; any order, sorted when wrapped

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool b)
        : m_value(b) {}
    JSONValue(int i)
        : m_value(std::int64_t(i)) {}
    JSONValue(long i)
        : m_value(std::int64_t(i)) {}
    JSONValue(long long i)
        : m_value(std::int64_t(i)) {}
    JSONValue(double d)
        : m_value(d) {}
    JSONValue(QString s)
        : m_value(std::move(s)) {}
    JSONValue(const char* utf8)
        : m_value(QString::fromUtf8(utf8)) {}
    JSONValue(Array a)
        : m_value(std::move(a)) {}
    JSONValue(Object o);

    // An array whose elements are made only while it is written, each on the thread that writes
    // it and dropped right after: a list of 10,000 records never exists a second time as values.
    // `element` is called once per index, from several threads at a time.
    static JSONValue generated(std::size_t count, std::function<JSONValue(std::size_t)> element);
    // The same where an index may give no element (the array then holds one fewer).
    static JSONValue generatedSome(std::size_t count,
                                   std::function<std::optional<JSONValue>(std::size_t)> element);

    template<class T> static JSONValue optional(const std::optional<T>& v) {
        return v ? JSONValue(*v) : JSONValue();
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }

    enum class Style { compact, indented };
    // The UTF-8 document, or nothing when a number in it is not finite (JSON has no form for
    // it, and writing null would report a value that was never there).
    std::optional<QByteArray> encoded(Style style = Style::compact) const;

    // The same document handed to `sink` a piece at a time, a generated array's elements as soon
    // as they and those before them are made, so that a long list is never held whole. False
    // when a number is not finite; the pieces before it have been handed over by then, or when
    // `sink` refuses a piece.
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    bool encodeTo(Style style, const Sink& sink) const;

    // "280", "0.85", "1e-05": the shortest text that reads back as the same double.
    static std::string numberText(double d);

private:
    struct Generated {
        std::size_t count = 0;
        std::function<std::optional<JSONValue>(std::size_t)> element;
    };

    std::size_t elementCount() const;
    // Writes element `i` (when there is one) after a comma when `written` is set, on a line of
    // its own when indented, and then sets `written`; false for a number that is not finite.
    bool writeElement(std::size_t i, JSONOutput& out, Style style, int depth, bool& written) const;
    bool write(JSONOutput& out, Style style, int depth) const;

    std::variant<std::monostate, bool, std::int64_t, double, QString, Array, Object,
                 std::shared_ptr<const Generated>>
        m_value;
};
