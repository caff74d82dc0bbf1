#pragma once

#include <QString>

#include <ostream>

// How GoogleTest prints Qt values in its failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
