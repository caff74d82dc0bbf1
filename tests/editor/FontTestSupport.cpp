/*
 * Connects the tests to the fonts of the build tree: it points the resource lookup at the built
 * bundle, registers the fonts once per process and reads a font's PostScript name from its raw
 * name table. The lookup must already point at the bundle when the fonts are registered.
 */
#include "FontTestSupport.h"

#include "editor/BundledFonts.h"
#include "store/AppResources.h"

#include <QRawFont>
#include <QtEndian>

namespace FontTestSupport {

QString bundlePath() {
    return QStringLiteral(PW_BUILD_DIR "/") + AppResources::moduleBundleName;
}

void useBuildBundle() {
    AppResources::setBundlePathsForTesting(QString(), bundlePath());
}

void registerShippedFonts() {
    // The test main points the resource lookup at the build tree's bundle.
    static const bool done = [] {
        registerBundledFonts();
        return true;
    }();
    (void)done;
}

QString postScriptName(const QFont& font) {
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    const auto u16 = [&](qsizetype at) -> quint16 {
        // A read past the end gives 0, so a missing table has a count of zero and yields an empty
        // name.
        if (at + 2 > table.size())
            return 0;
        return qFromBigEndian<quint16>(table.constData() + at);
    };
    const quint16 count = u16(2);
    const quint16 storage = u16(4);
    for (quint16 i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header, so the second one starts at 18.
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(record);
        const quint16 nameId = u16(record + 6);
        const quint16 length = u16(record + 8);
        const quint16 offset = u16(record + 10);
        if (nameId != 6 || storage + offset + length > table.size())
            continue;
        const char* bytes = table.constData() + storage + offset;
        // Names of these platforms are big-endian UTF-16; others are read as one byte per
        // character.
        if (platform == 3 || platform == 0) {
            QString text;
            for (int k = 0; k + 1 < length; k += 2)
                text.append(QChar(qFromBigEndian<quint16>(bytes + k)));
            return text;
        }
        return QString::fromLatin1(bytes, length);
    }
    return QString();
}

} // namespace FontTestSupport
