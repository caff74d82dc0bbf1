#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QColor>
#include <QSet>
#include <QWidget>

#include <array>

// The 4 × 2 dots at the start of the palette's query band. When the grid comes into view a
// sweep runs left to right (each column lights 0.04 s after the one before and goes dark 0.3 s
// after it lit); each change of the query's length lights the column of that length modulo 4
// for 0.3 s. A lit dot is drawn at 0.95 of the ink and 1.2 of its size, a dark one at 0.35 and
// 0.85, changes easing out over 0.22 s. Nothing lights with Reduce Motion. Dots are numbered
// row by row from the top left. Takes no input and is hidden from accessibility.
class PaletteGripDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int cols = 4;
    static constexpr int rows = 2;
    static constexpr double dotSize = 3.5;
    static constexpr double dotSpacing = 2.5;
    static constexpr double litFor = 0.3;
    static constexpr double waveStep = 0.04;
    static constexpr double fade = 0.22;

    explicit PaletteGripDots(Clock& clock, QWidget* parent = nullptr);

    void setInk(const QColor& ink);
    QColor ink() const { return m_ink; }
    // The query's length; each change after the first lights a column.
    void setKeystrokeCount(int count);
    int keystrokeCount() const { return m_keystrokeCount; }

    const QSet<int>& litDots() const { return m_lit; }
    // How the dot is drawn now: opacity relative to the ink, and scale.
    double dotOpacity(int index) const;
    double dotScale(int index) const;

    void animateWave();
    void animateKeystroke();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void light(int index);
    void darken(int index);
    double progress(int index) const;

    Clock& m_clock;
    QColor m_ink;
    int m_keystrokeCount = -1; // none yet
    QSet<int> m_lit;
    std::array<AnimatedValue, cols * rows> m_progress{};
    FrameTicker m_ticker;
};
