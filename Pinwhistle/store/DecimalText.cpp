/*
 * Converts doubles to text and back without depending on the process locale. shortest() takes the
 * shortest round-trip digits and exponent from to_chars and places the decimal point itself;
 * fixed() uses to_chars directly and falls back to shortest() if that fails. parse() handles the
 * sign and the hexadecimal prefix, gives the rest to from_chars, and turns to strtod_l only for
 * magnitudes out of range.
 */
#include "store/DecimalText.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string_view>

namespace DecimalText {

QString shortest(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Shortest round-trip digits in scientific form, e.g. "-3.55e+01", laid out afresh.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::scientific);
    if (ec != std::errc())
        return QStringLiteral("nan");
    const std::string_view sci(buffer.data(), end - buffer.data());
    // For -35.5 the text "-3.55e+01" splits into exponent 1, a minus sign and the digits "355";
    // two digits then go before the point, giving "-35.5".
    const size_t e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const bool negative = mantissa.front() == '-';
    if (negative)
        mantissa.remove_prefix(1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }

    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    // Zero is excluded because it is also below 1e-4 and would come out as "0e+00". Its sign is
    // kept, so negative zero becomes "-0.0".
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 9007199254740992.0)) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        std::string exp = std::to_string(std::abs(exponent));
        if (exp.size() < 2)
            exp.insert(0, "0");
        out += exp;
    } else if (magnitude == 0) {
        out += "0.0";
    } else if (exponent < 0) {
        // 0.05 has exponent -2 and digits "5", so one zero goes between the point and the digits.
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        const size_t integral = size_t(exponent) + 1;
        // Trailing zeros missing from the shortest digits are put back: 400 has the digit "4" and
        // three integral places, giving "400.0".
        if (digits.size() <= integral) {
            out += digits + std::string(integral - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, integral) + "." + digits.substr(integral);
        }
    }
    return QString::fromLatin1(out);
}

QString fixed(double value, int decimals) {
    // The largest double has 309 integral digits, so 400 characters leave room for sign, point and
    // a moderate number of places.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return shortest(value);
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

std::optional<double> parse(QStringView text) {
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Refused rather than narrowed: the low byte of U+0131, for example, is the digit "1".
        if (c.unicode() >= 0x80)
            return std::nullopt;
        ascii += char(c.unicode());
    }
    std::string_view rest(ascii);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // from_chars takes neither a sign of its own here nor the "0x" prefix.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;
    auto format = std::chars_format::general;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
        format = std::chars_format::hex;
        if (rest.empty() || rest.front() == '+' || rest.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    // Tested before the error code, because from_chars also moves past a well-formed number that
    // is out of range; "1e999" therefore gets through to the next branch.
    if (ptr != rest.data() + rest.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; strtod's answer is infinity for an overflow and
        // zero or a subnormal for an underflow. The C locale keeps "." the decimal point.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // ascii still carries the sign, which the return applies, so it is dropped here: "-1e999"
        // gives infinity, then minus infinity.
        value = std::fabs(strtod_l(ascii.c_str(), nullptr, cLocale));
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace DecimalText
