#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// A shortcut text such as "⇧⌘M" drawn key by key: modifier and special keys as symbols,
// every other character as text, side by side with no key-cap shapes. The layout is a pure
// function of the text, the size and the palette scale; the widget only measures and paints
// it, at the scale of the palette it sits in (PaletteScale::environment).
class KeyboardShortcutGlyph : public QWidget {
    Q_OBJECT

public:
    struct Piece {
        enum class Kind { symbol, text };
        Kind kind = Kind::text;
        QString content; // the symbol name, or the character

        friend bool operator==(const Piece&, const Piece&) = default;
    };

    struct Layout {
        QList<Piece> pieces; // one per character, in order
        double size = 0;     // of symbols and text, in pixels: the size times the scale
        double spacing = 0;  // between neighbours, in pixels: the scale
    };

    // The symbol that draws a key glyph ("⌘" "command", "↩" "return", …); none for any other
    // character, compared exactly.
    static std::optional<QString> symbolName(QStringView character);

    static Layout layout(const QString& keys, double size, double scale);

    // The font of the text pieces: `base` at the layout's size and `weight`.
    static QFont textFont(const QFont& base, const Layout& layout, QFont::Weight weight);
    // The whole width and the height; each piece is centred vertically in that height.
    static QSizeF measure(const Layout& layout, const QFont& font);
    // Draws the pieces from `topLeft` in `ink` (symbols tinted through their alpha).
    static void paint(QPainter& painter, const QPointF& topLeft, const Layout& layout,
                      const QFont& font, const QColor& ink);

    KeyboardShortcutGlyph(const QString& keys, double size, QFont::Weight weight,
                          const QColor& color, double opacity, QWidget* parent = nullptr);

    const QString& keys() const { return m_keys; }
    // The layout at the scale of the palette the widget is in (1.0 outside one).
    Layout currentLayout() const;
    // The ink: the colour at the opacity.
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_keys;
    double m_size;
    QFont::Weight m_weight;
    QColor m_color;
    double m_opacity;
};
