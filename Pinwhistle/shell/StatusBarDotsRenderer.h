#pragma once

#include "platform/Clock.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>

class QSystemTrayIcon;
namespace GripDotWave {
struct Plan;
}

// The tray icon's picture: a 4 × 2 grid of dots, each of which can bump (grow and brighten,
// then settle) to acknowledge an action, in waves played from GripDotWave plans. Dots are
// numbered row × 4 + column from the top left, as in the wave plans. No tray tints its icons
// here, so the dots are white on a dark desktop and black otherwise, drawn at twice the size.
// The icon is set once at rest and then only while a bump runs: a repeating 1/30 s tick runs
// exactly while some dot is bumping and stops one tick after the last one ends. Time comes
// from the clock: a frame is a function of the clock's uptime. Main thread only.
class StatusBarDotsRenderer : public QObject {
    Q_OBJECT
public:
    static constexpr int cols = 4;
    static constexpr int rows = 2;
    static constexpr int dotCount = cols * rows;
    static constexpr double dotSize = 3;
    static constexpr double dotSpacing = 2;
    static constexpr double canvas = 20; // points, square
    static constexpr double bumpDuration = 0.35;
    static constexpr double restingAlpha = 0.55;
    static constexpr double peakScale = 1.4;
    static constexpr Clock::Milliseconds tickInterval{33};
    static constexpr qreal imageScale = 2;

    struct Dot {
        double alpha = restingAlpha;
        double scale = 1;
        QRectF rect; // in the 20-point canvas, y down
    };
    using Frame = std::array<Dot, dotCount>;
    // When each dot's running bump started (the clock's uptime); none at rest.
    using StartTimes = std::array<std::optional<double>, dotCount>;

    // A bump's height `elapsed` seconds after its start: 1 − (2t − 1)² with t = elapsed / 0.35,
    // rising from 0 to 1 at the half and back; 0 before the start and after the end.
    static double bumpValue(double elapsed);
    // The dots at `now`: alpha 0.55 … 1 and scale 1 … 1.4 with the bump, each dot growing
    // around its own centre; at rest the grid spans x 1 … 19 and y 6 … 14.
    static Frame frame(const StartTimes& starts, double now);
    // The frame drawn into a 20-point square at twice its size.
    static QImage image(const Frame& frame, bool dark);

    // Draws the first frame into `item` (kept without owning it; may be null).
    StatusBarDotsRenderer(QSystemTrayIcon* item, Clock& clock, QObject* parent = nullptr);
    ~StatusBarDotsRenderer() override;

    // Starts the dot's bump after `delaySeconds`; a dot still bumping starts again. An index
    // outside the dots does nothing.
    void scheduleBump(int index, double delaySeconds);
    // The dots of the plan's wave k each bump after k times its interval.
    void play(const GripDotWave::Plan& plan);

    // Draws the current frame again (the desktop turned dark or light).
    void redraw() { renderCurrentFrame(); }

    bool isAnimating() const;
    const StartTimes& dotStartTimes() const { return m_dotStartTimes; }
    const QImage& currentImage() const { return m_image; }
    // Icons set so far: once at rest, then one per tick.
    int renderCount() const { return m_renderCount; }

private:
    void renderCurrentFrame();
    void startTickerIfNeeded();
    void tick();

    QPointer<QSystemTrayIcon> m_statusItem;
    Clock& m_clock;
    StartTimes m_dotStartTimes{};
    std::unique_ptr<Clock::Timer> m_tickTimer;
    QImage m_image;
    int m_renderCount = 0;
};
