#pragma once

#include <QString>

#include <array>

// The list and quote prefixes that paste and continued lists recognise, in the order they are
// tried (a task before the plain bullet that begins it). Each ends in a space.
namespace PasteListMarker {

inline const std::array<QString, 7>& markers() {
    static const std::array<QString, 7> list = {
        QStringLiteral("- [ ] "), QStringLiteral("- [x] "), QStringLiteral("- [X] "),
        QStringLiteral("- "),     QStringLiteral("* "),     QStringLiteral("+ "),
        QStringLiteral("> "),
    };
    return list;
}

} // namespace PasteListMarker
