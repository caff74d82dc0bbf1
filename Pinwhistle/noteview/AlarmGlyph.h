#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

// The alarm icon of a ringing note's title bar: the shipped image "alarm_glyph.png" drawn as a
// template in the ink (its shape filled, hard pixel edges) in a square of `size` points; without
// that image, the "clock.fill" symbol at 0.92 × size. Takes no input.
class AlarmGlyph : public QWidget {
public:
    AlarmGlyph(double size, QColor ink, QWidget* parent = nullptr);

    void setInk(const QColor& ink);
    QColor ink() const { return m_ink; }
    double glyphSize() const { return m_size; }

    // The image, looked up once per process; none when it does not ship or cannot be read.
    static const std::optional<QImage>& sprite();
    // The image as the resource lookup finds it now.
    static std::optional<QImage> loadSprite();
    // What is drawn, `pixels` device pixels square, in `ink`: with the sprite given (or the
    // process's), else the symbol.
    static QImage render(int pixels, const QColor& ink);
    static QImage render(int pixels, const QColor& ink, const std::optional<QImage>& sprite);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    QColor m_ink;
};
