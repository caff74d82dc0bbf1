#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QImage>
#include <QWidget>

#include <optional>

// The palette's small pixel-art ghost: the shipped sprite "ghost_note.png" stretched to a
// square of `size` × s points without smoothing, at 0.85 opacity, colour-inverted in the dark
// appearance, floating 4 s above and below its place (1.1 s each way, ease-in-out, for ever);
// with Reduce Motion it rests 4 s low. Without the sprite it is a dashed question-mark symbol
// at 70 % of its size. Hidden from accessibility; takes no input.
class PixelGhost : public QWidget {
    Q_OBJECT
public:
    static constexpr double bobPeriod = 1.1;

    PixelGhost(double size, Clock& clock, QWidget* parent = nullptr);

    // The colour-inverted copy of an image, each pixel's alpha kept (the dark-appearance
    // sprite is made once from the light one); a null image comes back as given.
    static QImage inverted(const QImage& image);

    // Read once each for the process; null when the resource is missing or unreadable.
    static const QImage& ghostSprite();
    static const QImage& ghostSpriteInverted();

    // The vertical offset now, in points (positive is down): from 4 s at rest to −4 s.
    double bobOffset() const;
    bool isBobbing() const { return m_bobStart.has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double scale() const;

    double m_size;
    Clock& m_clock;
    std::optional<double> m_bobStart;
    FrameTicker m_ticker;
};
