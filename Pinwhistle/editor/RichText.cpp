/*
 * Decides whether a font family is fixed-pitch, first by fragments of its name and only then by
 * asking Qt's font database, whose answer is kept per normalised name.
 */
#include "editor/RichText.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>

bool RichText::isMonospaceFamily(const QString& family) {
    // Quotes and letter case are dropped first, so "Menlo" in quotes and MENLO share one key and
    // match the lower-case parts below.
    const QString name = family.trimmed().remove(u'"').remove(u'\'').toLower();
    if (name.isEmpty())
        return false;
    static const char* const parts[] = {"mono",        "courier",    "consolas", "menlo",
                                        "monaco",      "code",       "console",  "hack",
                                        "inconsolata", "typewriter", "fixedsys"};
    for (const char* part : parts) {
        if (name.contains(QLatin1String(part)))
            return true;
    }
    // Asking the font database is slow: ask once per family.
    static QHash<QString, bool> installed;
    const auto known = installed.constFind(name);
    if (known != installed.constEnd())
        return *known;
    const bool fixed =
        QFontDatabase::hasFamily(family.trimmed()) && QFontDatabase::isFixedPitch(family.trimmed());
    installed.insert(name, fixed);
    return fixed;
}
