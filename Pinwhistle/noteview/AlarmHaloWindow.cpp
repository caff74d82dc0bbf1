/*
 * Ties a halo view to a window under a note and decides when it shows and repaints. attach() and
 * compositor changes both go through updateShown(), which attaches or detaches the underlay and
 * kicks the ticker. After a kick, the ticker asks isAnimating() whether to go on, while
 * paintEvent() draws the look for the clock's current date. A fade-out lays an opacity over that
 * look and is timed on the clock's uptime instead of its date.
 */
#include "noteview/AlarmHaloWindow.h"

#include "platform/gui/DesktopSettings.h"
#include "platform/gui/WindowServices.h"
#include "platform/gui/WindowUnderlay.h"
#include "store/DiagnosticLog.h"

#include <QPainter>

#include <cmath>

AlarmHaloWindow::AlarmHaloWindow(const QRect& noteFrame, NoteColor color, AlarmHaloRun run,
                                 std::optional<AlarmHaloStyle> style,
                                 WindowServices& windowServices, Clock& clock)
    : QWidget(nullptr)
    , m_clock(clock)
    , m_services(windowServices)
    , m_view({color, 8, double(margin), style.value_or(storedAlarmHaloStyle()), std::move(run), 2,
              3}) {
    // The underlay's window flags, before the window exists.
    m_underlay = std::make_unique<WindowUnderlay>(this, windowServices);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QString());
    setGeometry(frameFor(noteFrame));
    m_ticker = std::make_unique<FrameTicker>(this, clock, [this](double) { return isAnimating(); });
    connect(&windowServices, &WindowServices::compositorChanged, this, [this] { updateShown(); });
    // One kick serves both directions: it repaints with the new setting, and the ticker stops
    // itself again if the look now stands still.
    connect(&DesktopSettings::current(), &DesktopSettings::reduceMotionChanged, this,
            [this] { m_ticker->kick(); });
}

AlarmHaloWindow::~AlarmHaloWindow() {
    // By member order the ticker and the note pointer would be destroyed before the underlay;
    // resetting it here lets it go while they still exist.
    m_underlay.reset();
}

QRect AlarmHaloWindow::frameFor(const QRect& noteFrame) {
    return WindowUnderlay::underlayGeometry(noteFrame, margin);
}

void AlarmHaloWindow::attach(QWidget* note) {
    m_note = note;
    updateShown();
}

void AlarmHaloWindow::detach() {
    m_note = nullptr;
    m_underlay->detach();
}

void AlarmHaloWindow::updateShown() {
    // m_note is a QPointer, so it reads null once the note is deleted, and a later compositor
    // change ends here.
    if (!m_note) {
        m_underlay->detach();
        return;
    }
    if (!m_services.hasCompositor()) {
        m_underlay->detach();
        // Logged once per window, however often the compositor comes and goes.
        if (!m_loggedNoCompositor) {
            m_loggedNoCompositor = true;
            DiagnosticLog::shared().append(
                QStringLiteral("no compositor: the alarm halo of \"%1\" is not shown")
                    .arg(m_note->windowTitle()),
                QStringLiteral("alarm"));
        }
        return;
    }
    m_underlay->attach(m_note, margin);
    m_ticker->kick();
}

void AlarmHaloWindow::fadeOut(double seconds, std::function<void()> done) {
    // While this is set isAnimating() is true, so even a look that stands still is repainted
    // during the fade.
    m_fading = true;
    m_fadeStart = m_clock.uptime();
    m_fadeSeconds = std::max(0.0, seconds);
    m_fadeDone = std::move(done);
    m_ticker->kick();
    // A step tied to this window rather than a timer it owns: `done` may delete the window.
    m_clock.singleShot(this, Clock::Milliseconds(std::lround(m_fadeSeconds * 1000)), [this] {
        m_fading = false;
        detach();
        // The callback is moved into a local first: if it deletes the window, m_fadeDone goes too,
        // but the function being run does not.
        if (auto done = std::exchange(m_fadeDone, nullptr))
            done();
    });
}

double AlarmHaloWindow::fadeLevel(double now) const {
    if (!m_fading)
        return 1;
    if (m_fadeSeconds <= 0)
        return 0;
    // Halfway through, 0.3 s into a 0.6 s fade, t is 0.5; the ease-out gives about 0.68, which
    // leaves a level of about 0.32.
    const double t = std::clamp((now - m_fadeStart) / m_fadeSeconds, 0.0, 1.0);
    return 1 - TimingCurve::easeOut().value(t);
}

bool AlarmHaloWindow::isAnimating() const {
    if (m_fading)
        return true;
    if (!m_view.isAnimating(DesktopSettings::current().reduceMotion()))
        return false;
    const AlarmHaloRun& run = m_view.parameters().run;
    // A one-shot halo has nothing more to show once its run is over.
    return run.isSustained() || run.progress(m_clock.now()) <= 1;
}

void AlarmHaloWindow::paintEvent(QPaintEvent*) {
    ++m_frames;
    QPainter painter(this);
    // Source mode replaces the old pixels with clear ones; drawing transparent in source-over mode
    // would leave them as they were. At level 0 this clearing is the whole frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double level = fadeLevel(m_clock.uptime());
    if (level <= 0)
        return;
    painter.setOpacity(level);
    m_view.paint(painter, QSizeF(size()), m_clock.now(), DesktopSettings::current().reduceMotion());
}
