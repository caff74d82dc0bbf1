#pragma once

#include <QList>
#include <QString>

#include <optional>

// One row of the palette's fixed command table. The id is what the app shell's command
// dispatcher receives, so it is a contract and never changes spelling.
struct PaletteCommand {
    QString id;                      // lower case, words joined by "_"
    QString name;                    // the row title; the only field a query is matched against
    QString icon;                    // the symbol name drawn at the row's start
    std::optional<QString> shortcut; // glyph text shown at the row's end; display only

    // The row's identity in the palette's lists.
    QString rowID() const { return QStringLiteral("cmd:") + id; }

    friend bool operator==(const PaletteCommand&, const PaletteCommand&) = default;
};

// One key hint of the palette footer: the key's glyph text and what it does.
struct FooterHint {
    QString key;
    QString label;

    friend bool operator==(const FooterHint&, const FooterHint&) = default;
};
