#include "noteview/NoteSizeString.h"

#include <QByteArray>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, made once: the process locale may read "2,5" as a number.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

std::optional<double> wholeNumber(QStringView piece) {
    // strtod skips leading blanks and stops at trailing ones; neither is part of a size.
    for (const QChar c : piece) {
        if (c.unicode() > 0x7F || c.isSpace())
            return std::nullopt;
    }
    const QByteArray bytes = piece.toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    if (end != begin + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QSizeF> noteSizeFromString(QStringView text) {
    QStringView pieces[2];
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'x')
            continue;
        if (i > start) {
            if (count == 2)
                return std::nullopt;
            pieces[count++] = text.mid(start, i - start);
        }
        start = i + 1;
    }
    if (count != 2)
        return std::nullopt;
    const std::optional<double> width = wholeNumber(pieces[0]);
    const std::optional<double> height = wholeNumber(pieces[1]);
    if (!width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}
