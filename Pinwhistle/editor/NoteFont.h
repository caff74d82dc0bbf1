#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The catalogue of note and code font families, and the one place that turns a stored family
// name, a size and a weight into a concrete font, falling back to the system fonts whenever a
// face is missing. Sizes are device-independent pixels, this platform's points.
//
// The faces keep their PostScript names as the catalogue's identity. Qt looks fonts up by
// family and style, not by PostScript name, so a face is found as the family of its entry in
// the exact weight (400 or 700) and slant of its slot, never as a synthesised or substituted
// face.
struct NoteFont {
    QString name; // shown to the user and stored in "editorFont" / "codeFont"
    std::optional<QString> regular;
    std::optional<QString> bold;
    std::optional<QString> italic;
    std::optional<QString> boldItalic;

    bool operator==(const NoteFont&) const = default;

    // All fourteen entries; "System" first and without faces.
    static const std::vector<NoteFont>& all();
    // The names offered for code, in order.
    static const QStringList& codeFontNames();

    // Entries whose regular face loads, plus "System", in catalogue order.
    static std::vector<NoteFont> available();
    // For each code-font name in order: "System", or its entry when its regular face loads.
    static std::vector<NoteFont> codeAvailable();

    // "System" and names outside the catalogue (compared exactly) mean the system font. The
    // bold face is taken for the bold, extra-bold and black weights only.
    static QFont nsFont(const QString& name, double size, QFont::Weight weight);
    // As nsFont, with the monospaced system font as every fallback.
    static QFont codeNSFont(const QString& name, double size, QFont::Weight weight);
    static QFont nsFontItalic(const QString& name, double size);
    static QFont nsFontBoldItalic(const QString& name, double size);

    // Sizes a font: whole pixels from 1 up, fractional point sizes below (the hidden-syntax
    // font is 0.01).
    static void applySize(QFont& font, double size);
};
