/*
 * Draws a small grid of dots whose columns light up and fade again, as a sweep on show and as a
 * single column on a change of the count. Both animations go through light() and darken(), which
 * record the dot in the lit set, start its progress value towards 1 or 0 and kick the ticker.
 * Painting reads the progress at the current uptime and derives opacity and size from it, so no
 * frame state is stored.
 */
#include "palette/PaletteGripDots.h"

#include "platform/gui/DesktopSettings.h"

#include <QPainter>

#include <cmath>

PaletteGripDots::PaletteGripDots(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_ticker(this, clock, [this](double now) {
        // The ticker learns from this whether any dot is still fading at the given time.
        for (const AnimatedValue& value : m_progress) {
            if (value.isRunning(now))
                return true;
        }
        return false;
    }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaletteGripDots::setInk(const QColor& ink) {
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

void PaletteGripDots::setKeystrokeCount(int count) {
    // The count starts at -1, so the first one set, even 0, is stored without lighting a column.
    // This must be read before the new count overwrites it.
    const bool first = m_keystrokeCount < 0;
    if (count == m_keystrokeCount)
        return;
    m_keystrokeCount = count;
    if (!first)
        animateKeystroke();
}

double PaletteGripDots::progress(int index) const {
    return m_progress[size_t(index)].value(m_clock.uptime());
}

double PaletteGripDots::dotOpacity(int index) const {
    // Progress runs from 0 (dark) to 1 (lit); halfway gives an opacity of 0.65.
    return 0.35 + (0.95 - 0.35) * progress(index);
}

double PaletteGripDots::dotScale(int index) const {
    return 0.85 + (1.2 - 0.85) * progress(index);
}

void PaletteGripDots::light(int index) {
    m_lit.insert(index);
    m_progress[size_t(index)].animateTo(1, m_clock.uptime(), fade, TimingCurve::easeOut());
    m_ticker.kick();
}

void PaletteGripDots::darken(int index) {
    m_lit.remove(index);
    m_progress[size_t(index)].animateTo(0, m_clock.uptime(), fade, TimingCurve::easeOut());
    m_ticker.kick();
}

void PaletteGripDots::animateWave() {
    if (DesktopSettings::current().reduceMotion())
        return;
    for (int c = 0; c < cols; ++c) {
        // Column 3 lights after 120 ms and starts to go dark after 420 ms. Passing this as the
        // context ties the callbacks to the widget.
        const auto delay = Clock::Milliseconds(std::lround(c * waveStep * 1000));
        const auto dark = Clock::Milliseconds(std::lround((c * waveStep + litFor) * 1000));
        for (int r = 0; r < rows; ++r) {
            const int i = r * cols + c;
            m_clock.singleShot(this, delay, [this, i] { light(i); });
            m_clock.singleShot(this, dark, [this, i] { darken(i); });
        }
    }
}

void PaletteGripDots::animateKeystroke() {
    if (DesktopSettings::current().reduceMotion())
        return;
    // A count of 5 lights column 1, dots 1 and 5. A negative count is raised to 0, as its
    // remainder could be a negative index.
    const int c = std::max(m_keystrokeCount, 0) % cols;
    for (int r = 0; r < rows; ++r) {
        const int i = r * cols + c;
        light(i);
        m_clock.singleShot(this, Clock::Milliseconds(std::lround(litFor * 1000)),
                           [this, i] { darken(i); });
    }
}

QSize PaletteGripDots::sizeHint() const {
    // Gives 22 × 10, from 21.5 × 9.5 rounded up; paintEvent centres the grid in what is left over.
    return {int(std::ceil(cols * dotSize + (cols - 1) * dotSpacing)),
            int(std::ceil(rows * dotSize + (rows - 1) * dotSpacing))};
}

void PaletteGripDots::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    animateWave();
}

void PaletteGripDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double width = cols * dotSize + (cols - 1) * dotSpacing;
    const double height = rows * dotSize + (rows - 1) * dotSpacing;
    const QPointF origin((this->width() - width) / 2, (this->height() - height) / 2);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int i = r * cols + c;
            const QPointF centre = origin + QPointF(c * (dotSize + dotSpacing) + dotSize / 2,
                                                    r * (dotSize + dotSpacing) + dotSize / 2);
            // The radius runs from 1.4875 when dark to 2.1 when lit, while the centres stay 6
            // apart, so neighbouring dots don't touch.
            const double radius = dotSize * dotScale(i) / 2;
            QColor ink = m_ink;
            ink.setAlphaF(float(ink.alphaF() * dotOpacity(i)));
            painter.setBrush(ink);
            painter.drawEllipse(centre, radius, radius);
        }
    }
}
