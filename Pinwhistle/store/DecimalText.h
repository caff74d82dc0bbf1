#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Numbers as note files write and read them, the same in every process locale.
namespace DecimalText {

// The shortest text that reads back as the same double. Integral values keep ".0" (412.0),
// magnitudes below 0.0001 and from 2^53 up use exponent form with at least two exponent
// digits (1e-05, 1.5e+16); "nan", "inf" and "-inf" for the rest.
QString shortest(double value);

// Rounded to `decimals` places as "%.*f" in the C locale writes it (0.85, 1.00).
QString fixed(double value, int decimals);

// The whole text as a double, as the C library's strtod reads it in the C locale: an
// optional sign, decimal or "0x" hexadecimal digits, an exponent, "inf", "infinity" or
// "nan". Nothing else may surround it (no spaces). Out-of-range magnitudes read as
// infinity or zero, as strtod gives them.
std::optional<double> parse(QStringView text);

} // namespace DecimalText
