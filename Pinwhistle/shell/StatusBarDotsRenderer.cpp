/*
 * Animates a small grid of dots drawn into a tray icon. A wave plan is broken up into delayed
 * bumps; when its delay has passed, a bump records a start time for its dot and makes sure the
 * ticker runs. Each tick clears the start times that have run out and draws a new picture from the
 * rest, so the start times are the state that bumps and ticks share. The geometry and drawing
 * functions are static and work from their arguments alone.
 */
#include "shell/StatusBarDotsRenderer.h"

#include "noteview/GripDotWave.h"
#include "platform/Appearance.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

StatusBarDotsRenderer::StatusBarDotsRenderer(QSystemTrayIcon* item, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_statusItem(item)
    , m_clock(clock) {
    m_tickTimer = m_clock.makeTimer([this] { tick(); }, true, Clock::Precision::Precise);
    // Sets the resting icon at once, since the ticker starts only with a bump.
    renderCurrentFrame();
}

StatusBarDotsRenderer::~StatusBarDotsRenderer() = default;

double StatusBarDotsRenderer::bumpValue(double elapsed) {
    if (elapsed < 0 || elapsed > bumpDuration)
        return 0;
    const double t = elapsed / bumpDuration;
    // At 0.0875 s t is 0.25 and the height is 1 − 0.25 = 0.75.
    return 1 - (2 * t - 1) * (2 * t - 1);
}

StatusBarDotsRenderer::Frame StatusBarDotsRenderer::frame(const StartTimes& starts, double now) {
    Frame result;
    const double gridWidth = dotSpacing * (cols - 1) + dotSize * cols;
    const double gridHeight = dotSpacing * (rows - 1) + dotSize * rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int i = r * cols + c;
            const double v = starts[i] ? bumpValue(now - *starts[i]) : 0;
            Dot& dot = result[i];
            dot.alpha = restingAlpha + (1.0 - restingAlpha) * v;
            dot.scale = 1.0 + (peakScale - 1.0) * v;
            const double d = dot.scale * dotSize;
            const double m = (d - dotSize) / 2;
            // Column 1 rests at 5 + 1 = 6; at the peak d is 4.2 and m is 0.6, so x becomes 5.4 and
            // the centre stays at 7.5.
            const double x = c * (dotSize + dotSpacing) + (canvas - gridWidth) / 2 - m;
            // Row 0 is the top row; the canvas is y down here.
            const double y = r * (dotSize + dotSpacing) + (canvas - gridHeight) / 2 - m;
            dot.rect = QRectF(x, y, d, d);
        }
    }
    return result;
}

QImage StatusBarDotsRenderer::image(const Frame& frame, bool dark) {
    const int side = int(canvas * imageScale);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(imageScale, imageScale);
    painter.setPen(Qt::NoPen);
    for (const Dot& dot : frame) {
        QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
        ink.setAlphaF(float(dot.alpha));
        painter.setBrush(ink);
        painter.drawEllipse(dot.rect);
    }
    painter.end();
    // Set after painting: QPainter applies an image's pixel ratio by itself, so with the ratio set
    // earlier the explicit scale would double the drawing again.
    picture.setDevicePixelRatio(imageScale);
    return picture;
}

void StatusBarDotsRenderer::scheduleBump(int index, double delaySeconds) {
    if (index < 0 || index >= dotCount)
        return;
    const auto delay = Clock::Milliseconds(qRound64(std::max(0.0, delaySeconds) * 1000));
    m_clock.singleShot(this, delay, [this, index] {
        // Recorded when the delay ends, so an earlier bump of the same dot goes on undisturbed
        // until then.
        m_dotStartTimes[index] = m_clock.uptime();
        startTickerIfNeeded();
    });
}

void StatusBarDotsRenderer::play(const GripDotWave::Plan& plan) {
    for (std::size_t k = 0; k < plan.waves.size(); ++k) {
        for (const int index : plan.waves[k])
            scheduleBump(index, double(k) * plan.interval);
    }
}

bool StatusBarDotsRenderer::isAnimating() const {
    return m_tickTimer->isActive();
}

void StatusBarDotsRenderer::renderCurrentFrame() {
    m_image = image(frame(m_dotStartTimes, m_clock.uptime()), Appearance::isDark());
    ++m_renderCount;
    if (m_statusItem)
        m_statusItem->setIcon(QIcon(QPixmap::fromImage(m_image)));
}

void StatusBarDotsRenderer::startTickerIfNeeded() {
    if (!m_tickTimer->isActive())
        m_tickTimer->start(tickInterval);
}

void StatusBarDotsRenderer::tick() {
    const double now = m_clock.uptime();
    bool running = false;
    for (std::optional<double>& start : m_dotStartTimes) {
        if (start && now - *start > bumpDuration)
            start.reset();
        running = running || start.has_value();
    }
    // Drawn before the timer stops, so the last tick shows the dots back at rest.
    renderCurrentFrame();
    if (!running)
        m_tickTimer->stop();
}
