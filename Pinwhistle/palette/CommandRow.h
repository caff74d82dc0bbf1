#pragma once

#include "palette/PaletteCommand.h"
#include "palette/PaletteRow.h"

// A command of the palette's table: its symbol in a 20-point box, its name, and its shortcut
// (when it has one) in a badge, the glyphs as text with a thin space between them.
class CommandRow : public PaletteRow {
    Q_OBJECT
public:
    explicit CommandRow(const PaletteCommand& command, QWidget* parent = nullptr);

    const PaletteCommand& command() const { return m_command; }
    void setCommand(const PaletteCommand& command);

    // "⌃⌥N" as the badge shows it: "⌃ ⌥ N" with U+2009 between the characters; none without
    // a shortcut.
    static std::optional<QString> badgeText(const PaletteCommand& command);

    QString accessibleLabel() const override;

    // The one-line rows (this and the create row): a 13-point symbol centred in a box 20
    // wide, items 10 apart, padded 12 × 6.
    static constexpr double iconBox = 20;
    static constexpr double iconSize = 13;
    static constexpr double spacing = 10;
    static double lineHeight(double scale);
    static QMarginsF linePadding(double scale);
    // Draws the leading symbol; returns where the text begins.
    static double paintIcon(QPainter& painter, const QRectF& content, const QString& icon,
                            double scale, const QPalette& palette);

protected:
    double contentHeight() const override;
    QMarginsF padding() const override;
    void paintContent(QPainter& painter, const QRectF& content) override;

private:
    PaletteCommand m_command;
};
