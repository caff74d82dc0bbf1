/*
 * Turns a font name, size and weight into a QFont, and lists which of the catalogue's fonts can be
 * offered. A name is looked up in the catalogue, the wanted face is then searched for in Qt's font
 * database, and a system font stands in when either step finds nothing. The catalogue and the code
 * font names are built once on first use and never change, so pointers and references into them
 * stay valid. Sizes go through applySize on both the loaded and the system path.
 */
#include "editor/NoteFont.h"

#include <QFontDatabase>

namespace {

enum class Face { regular, bold, italic, boldItalic };

NoteFont entry(const char* name, const char* regular, const char* bold, const char* italic,
               const char* boldItalic) {
    return NoteFont{QString::fromLatin1(name), QString::fromLatin1(regular),
                    QString::fromLatin1(bold), QString::fromLatin1(italic),
                    QString::fromLatin1(boldItalic)};
}

// The match is exact and case-sensitive. The pointer refers into the static catalogue, so callers
// don't own it; null means an unknown name.
const NoteFont* find(const QString& name) {
    for (const NoteFont& font : NoteFont::all()) {
        if (font.name == name)
            return &font;
    }
    return nullptr;
}

const std::optional<QString>& postScriptName(const NoteFont& font, Face face) {
    switch (face) {
    case Face::regular:
        return font.regular;
    case Face::bold:
        return font.bold;
    case Face::italic:
        return font.italic;
    case Face::boldItalic:
        return font.boldItalic;
    }
    return font.regular;
}

// The installed or registered face of an entry's slot, when the font database has it.
std::optional<QFont> loadFace(const NoteFont& font, Face face, double size) {
    // The stored face name only tells whether the slot exists. The search below goes by family
    // name, weight and slant, so the family name must be the one the font database uses.
    if (!postScriptName(font, face))
        return std::nullopt;
    const bool bold = face == Face::bold || face == Face::boldItalic;
    const bool italic = face == Face::italic || face == Face::boldItalic;
    const int weight = bold ? QFont::Bold : QFont::Normal;
    // A family that isn't installed has no styles, so the loop is skipped and the caller gets
    // nullopt.
    const QStringList styles = QFontDatabase::styles(font.name);
    for (const QString& style : styles) {
        // Weight must be equal, not just close: a DemiBold style serves neither as bold nor as
        // regular. The first style that fits wins.
        if (QFontDatabase::weight(font.name, style) != weight ||
            QFontDatabase::italic(font.name, style) != italic)
            continue;
        QFont result(font.name);
        // The style name pins the exact face found; weight and italic are set as well so that the
        // QFont reports them correctly.
        result.setStyleName(style);
        result.setWeight(QFont::Weight(weight));
        result.setItalic(italic);
        NoteFont::applySize(result, size);
        return result;
    }
    return std::nullopt;
}

// DemiBold and lighter weights count as regular, since an entry has just two upright faces.
bool takesBoldFace(QFont::Weight weight) {
    return weight == QFont::Bold || weight == QFont::ExtraBold || weight == QFont::Black;
}

QFont systemFont(QFontDatabase::SystemFont kind, double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(kind);
    NoteFont::applySize(font, size);
    font.setWeight(weight);
    return font;
}

// A catalogue face comes in its own weight, while the fallback keeps the requested one. DemiBold
// Lato thus loads the regular face, but gives a DemiBold system font if Lato is missing.
QFont resolve(const QString& name, double size, QFont::Weight weight,
              QFontDatabase::SystemFont fallback) {
    const NoteFont* font = find(name);
    if (!font)
        return systemFont(fallback, size, weight);
    const Face face = takesBoldFace(weight) && font->bold ? Face::bold : Face::regular;
    // "System" has no face names, so this yields nothing and it ends at the fallback, which is how
    // it becomes the system font.
    if (auto loaded = loadFace(*font, face, size))
        return *loaded;
    return systemFont(fallback, size, weight);
}

QFont withItalicTrait(QFont font) {
    font.setItalic(true);
    return font;
}

// Expects italic or boldItalic. An unknown name gives the general system font in italic, even for
// a code font name.
QFont slanted(const QString& name, double size, Face face) {
    const bool bold = face == Face::boldItalic;
    const QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
    const NoteFont* font = find(name);
    if (!font)
        return withItalicTrait(systemFont(QFontDatabase::GeneralFont, size, weight));
    if (auto loaded = loadFace(*font, face, size))
        return *loaded;
    // No slanted face was found, so the upright font of the same weight is taken and marked
    // italic.
    return withItalicTrait(NoteFont::nsFont(name, size, weight));
}

} // namespace

// The order here is the order in which available() lists the fonts.
const std::vector<NoteFont>& NoteFont::all() {
    static const std::vector<NoteFont> catalogue = {
        NoteFont{QStringLiteral("System"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        entry("Inter", "Inter18pt-Regular", "Inter18pt-Bold", "Inter18pt-Italic",
              "Inter18pt-BoldItalic"),
        entry("Lato", "Lato-Regular", "Lato-Bold", "Lato-Italic", "Lato-BoldItalic"),
        entry("Nunito", "Nunito-Regular", "Nunito-Bold", "Nunito-Italic", "Nunito-BoldItalic"),
        entry("Lora", "Lora-Regular", "Lora-Bold", "Lora-Italic", "Lora-BoldItalic"),
        entry("Bitter", "Bitter-Regular", "Bitter-Bold", "Bitter-Italic", "Bitter-BoldItalic"),
        entry("Comic Neue", "ComicNeue-Regular", "ComicNeue-Bold", "ComicNeue-Italic",
              "ComicNeue-BoldItalic"),
        entry("Shantell Sans", "ShantellSans-Regular", "ShantellSans-Bold", "ShantellSans-Italic",
              "ShantellSans-BoldItalic"),
        entry("SF Mono", "SFMono-Regular", "SFMono-Bold", "SFMono-RegularItalic",
              "SFMono-BoldItalic"),
        entry("Menlo", "Menlo", "Menlo-Bold", "Menlo-Italic", "Menlo-BoldItalic"),
        entry("Hack", "Hack-Regular", "Hack-Bold", "Hack-Italic", "Hack-BoldItalic"),
        entry("JetBrains Mono", "JetBrainsMono-Regular", "JetBrainsMono-Bold",
              "JetBrainsMono-Italic", "JetBrainsMono-BoldItalic"),
        entry("Source Code Pro", "SourceCodePro-Regular", "SourceCodePro-Bold", "SourceCodePro-It",
              "SourceCodePro-BoldIt"),
        entry("IBM Plex Mono", "IBMPlexMono", "IBMPlexMono-Bold", "IBMPlexMono-Italic",
              "IBMPlexMono-BoldItalic"),
    };
    return catalogue;
}

// Each name must equal a catalogue name exactly, or codeAvailable() silently drops it.
const QStringList& NoteFont::codeFontNames() {
    static const QStringList names = {
        QStringLiteral("System"),         QStringLiteral("SF Mono"),
        QStringLiteral("Menlo"),          QStringLiteral("Hack"),
        QStringLiteral("JetBrains Mono"), QStringLiteral("Source Code Pro"),
        QStringLiteral("IBM Plex Mono"),
    };
    return names;
}

// A regular face is enough to be listed; missing bold or italic faces are dealt with when a font
// is requested. The 12 is just a size to probe with.
std::vector<NoteFont> NoteFont::available() {
    std::vector<NoteFont> result;
    for (const NoteFont& font : all()) {
        if (!font.regular || loadFace(font, Face::regular, 12))
            result.push_back(font);
    }
    return result;
}

std::vector<NoteFont> NoteFont::codeAvailable() {
    std::vector<NoteFont> result;
    for (const QString& name : codeFontNames()) {
        const NoteFont* font = find(name);
        // "System" needs its own test because loadFace finds nothing for an entry without face
        // names.
        if (font && (name == u"System" || loadFace(*font, Face::regular, 12)))
            result.push_back(*font);
    }
    return result;
}

QFont NoteFont::nsFont(const QString& name, double size, QFont::Weight weight) {
    return resolve(name, size, weight, QFontDatabase::GeneralFont);
}

// Differs from nsFont only in the fallback, so "System" or a missing font gives a fixed-width font
// here.
QFont NoteFont::codeNSFont(const QString& name, double size, QFont::Weight weight) {
    return resolve(name, size, weight, QFontDatabase::FixedFont);
}

QFont NoteFont::nsFontItalic(const QString& name, double size) {
    return slanted(name, size, Face::italic);
}

QFont NoteFont::nsFontBoldItalic(const QString& name, double size) {
    return slanted(name, size, Face::boldItalic);
}

void NoteFont::applySize(QFont& font, double size) {
    if (size >= 1)
        font.setPixelSize(qRound(size));
    else
        font.setPointSizeF(size > 0 ? size : 0.01);
}
