/*
 * Runs the onboarding: a moving backdrop, one step's view on top of it and three page dots at the
 * bottom. setStep retargets the zoom, hue and dot-fade animations, then has showStep replace the
 * step's view; that view's callback calls setStep for the next step or, from the folder step,
 * onComplete. paintEvent computes a frame from the clock through backdropAt instead of counting
 * ticks, with isMoving as the ticker's condition. Changes in the desktop's appearance or Reduce
 * Motion arrive through followDesktop.
 */
#include "settings/OnboardingView.h"

#include "platform/gui/DesktopSettings.h"
#include "settings/AccessibilityStepView.h"
#include "settings/Blur.h"
#include "settings/EntranceEffect.h"
#include "settings/FolderStepView.h"
#include "settings/RepaintTicker.h"
#include "settings/OnboardingControls.h"
#include "settings/OnboardingEffects.h"
#include "settings/PreferencesView.h"
#include "settings/ReferenceTime.h"
#include "store/AppResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The app's icon, drawn from its SVG at the device's resolution.
class AppIconView final : public QWidget {
public:
    explicit AppIconView(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(120, 120);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Loaded once. If the file is missing or is not valid SVG, paintEvent draws nothing and
        // the 120-point square stays empty, so the layout keeps its shape.
        if (const auto path = AppResources::url(QStringLiteral("com.brindlemoss.Pinwhistle"),
                                                QStringLiteral("svg")))
            m_svg.load(*path);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_svg.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        m_svg.render(&p, QRectF(rect()));
    }

private:
    QSvgRenderer m_svg;
};

// The tagline between its two emphasis marks; the trailing mark is mirrored.
class TaglineRow final : public QWidget {
public:
    explicit TaglineRow(QWidget* parent)
        : QWidget(parent) {
        m_font = QFont(QStringLiteral("Shantell Sans"));
        m_font.setPixelSize(20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setColors(const QColor& text, const QColor& marks) {
        m_text = text;
        m_marks = marks;
        update();
    }

    static const QString& tagline() {
        static const QString text = QStringLiteral("Sticky notes that actually click");
        return text;
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(m_font);
        // Without a mark markWidth is 0 and 20 spare points remain; paintEvent centres what it
        // draws, so the text still sits in the middle.
        return QSize(metrics.horizontalAdvance(tagline()) + 2 * (markWidth() + 10),
                     std::max(metrics.height(), 26));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QFontMetricsF metrics(m_font);
        const double textWidth = metrics.horizontalAdvance(tagline());
        const double mark = WelcomeStepView::clickMark().isNull() ? 0 : markWidth();
        const double total = textWidth + (mark > 0 ? 2 * (mark + 10) : 0);
        double x = (width() - total) / 2;
        const double markTop = (height() - 26) / 2.0;
        const QImage& image = WelcomeStepView::clickMark();
        if (mark > 0) {
            const QImage tinted = tintedMark();
            p.drawImage(QRectF(x, markTop, mark, 26), tinted);
            x += mark + 10;
        }
        p.setFont(m_font);
        p.setPen(m_text);
        p.drawText(QPointF(x, (height() - metrics.height()) / 2 + metrics.ascent()), tagline());
        x += textWidth;
        if (mark > 0) {
            x += 10;
            p.save();
            // The origin moves to the middle of the trailing mark before the flip, and the mark is
            // drawn around that origin, so it mirrors in place. Flipping without the move would
            // throw it off the widget's left side.
            p.translate(x + mark / 2, 0);
            p.scale(-1, 1);
            p.drawImage(QRectF(-mark / 2, markTop, mark, 26), tintedMark());
            p.restore();
        }
        Q_UNUSED(image);
    }

private:
    static double markWidth() {
        const QImage& mark = WelcomeStepView::clickMark();
        if (mark.isNull() || mark.height() == 0)
            return 0;
        // Scales the width to the shown height of 26: a mark of 80 by 104 pixels comes out 20
        // wide.
        return 26.0 * mark.width() / mark.height();
    }

    QImage tintedMark() const {
        QImage out =
            WelcomeStepView::clickMark().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        // SourceIn keeps the mark's alpha and swaps its colour for m_marks. Painting detaches out
        // from the shared image, so clickMark itself stays untinted.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), m_marks);
        return out;
    }

    QFont m_font;
    QColor m_text;
    QColor m_marks;
};

QImage glowFor(bool dark, int& margin) {
    QImage disc(156, 156, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        // The inner block ends the painter before the disc is handed to the blur.
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0, 0, 156, 156));
    }
    margin = Blur::marginFor(36);
    return Blur::shadow(disc, 36, QColor::fromRgbF(1.0f, 0.82f, 0.30f, dark ? 0.2f : 0.22f),
                        margin);
}

QImage titleShadowFor(const QLabel* title, bool dark, int& margin) {
    // The title needs its final size by now: the text is centred in that size as in the label, and
    // with another size the shadow would not line up with the letters.
    QImage text(title->size(), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    {
        QPainter p(&text);
        p.setFont(title->font());
        p.setPen(Qt::black);
        p.drawText(text.rect(), Qt::AlignCenter, title->text());
    }
    margin = Blur::marginFor(4);
    return Blur::shadow(text, 4, QColor::fromRgbF(0, 0, 0, dark ? 0.25f : 0.06f), margin);
}

} // namespace

// ---- WelcomeStepView

const QImage& WelcomeStepView::clickMark() {
    // Made on first use and kept until the program ends. A missing or unreadable file is
    // remembered as a null image and not tried again, so callers have to check for null.
    static const QImage mark = [] {
        const auto path = AppResources::url(QStringLiteral("click"), QStringLiteral("svg"));
        if (!path)
            return QImage();
        QSvgRenderer svg(*path);
        if (!svg.isValid() || svg.defaultSize().isEmpty())
            return QImage();
        // Drawn at four times the 26-point height it is shown at.
        const QSize size = svg.defaultSize().scaled(QSize(10000, 26 * 4), Qt::KeepAspectRatio);
        // The height comes to 104 pixels. The 10000 leaves the width free and would take over as
        // the limit for a mark more than about 96 times as wide as high.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(), QSizeF(size)));
        return image;
    }();
    return mark;
}

WelcomeStepView::WelcomeStepView(Clock& clock, bool dark, bool reduceMotion,
                                 std::function<void()> onNext, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(0);
    column->addStretch(1);

    auto* icon = new AppIconView(this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto* title = new QLabel(QStringLiteral("Pinwhistle"), this);
    title->setFont(PreferencesStyle::font(nullptr, 34, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, OnboardingLook::primary(dark));
    title->setPalette(palette);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gives the label its text's size now, because the layout has not run yet and titleShadowFor
    // reads title->size() below.
    title->adjustSize();
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto* tagline = new TaglineRow(this);
    tagline->setColors(dark ? QColor::fromRgbF(1, 1, 1, 0.7f) : QColor::fromRgbF(0, 0, 0, 0.5f),
                       OnboardingLook::secondary(dark));
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(32 - 4); // the capsule keeps 4 points around it for its focus ring

    m_click = new CapsuleButton(QStringLiteral("Click!"), this);
    column->addWidget(m_click, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The order counts: it picks the delay, and the loop takes 0 as the icon and 1 as the title.
    // Another element needs its own entry in delays, or the loop reads past the array's end. The
    // button, last in, has settled after 0.42 + 0.5 = 0.92 s.
    m_elements = {icon, title, tagline, m_click};
    const double delays[] = {0, 0.14, 0.28, 0.42};
    for (int i = 0; i < m_elements.size(); ++i) {
        EntranceEffect* effect = EntranceEffect::attach(
            m_elements[i], Entrance::staggered(delays[i]), clock, reduceMotion);
        int margin = 0;
        if (i == 0) {
            const QImage glow = glowFor(dark, margin);
            // The point 60, 60 is the middle of the 120-point icon: a glow 300 wide would start at
            // 60 - 150 = -90.
            effect->setBackdrop(glow, QPointF(60 - glow.width() / 2.0, 60 - glow.height() / 2.0));
        } else if (i == 1) {
            const QImage shadow = titleShadowFor(title, dark, margin);
            effect->setBackdrop(shadow, QPointF(-margin, 1 - margin));
        }
    }

    connect(m_click, &QAbstractButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext)
            onNext();
    });
    // The keypad's Enter is a key of its own. Both keys go through click(), so they reach onNext
    // the way the mouse does, and as children of the step the shortcuts are deleted with it.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_click,
                &QAbstractButton::click);
}

// ---- OnboardingView

OnboardingView::OnboardingView(OnboardingServices services, std::function<void()> onComplete,
                               QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_clock(*m_services.clock)
    , m_desktop(m_services.desktop ? *m_services.desktop : DesktopSettings::current())
    , m_onComplete(std::move(onComplete)) {
    setFixedSize(viewWidth, viewHeight);
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole view
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page dots are painted in the 6 points above the bottom's 14.
    column->addSpacing(6 + 14);
    // Made before the connections, because followDesktop uses m_ticker without a null check.
    m_ticker = new RepaintTicker(this, m_clock, frameInterval, [this] { return isMoving(); });
    connect(&m_desktop, &DesktopSettings::darkChanged, this, [this] { followDesktop(); });
    connect(&m_desktop, &DesktopSettings::reduceMotionChanged, this, [this] { followDesktop(); });
    showStep();
}

OnboardingView::~OnboardingView() = default;

bool OnboardingView::isDark() const {
    return m_desktop.isDark();
}

bool OnboardingView::reduceMotion() const {
    return m_desktop.reduceMotion();
}

void OnboardingView::setStep(int step) {
    // One time for the three animations, so they start together. From step 0 to 1 the zoom heads
    // for 1.07 and the hue for 22° over 0.75 s, while the welcome dots go to 0 over 0.6 s; under
    // Reduce Motion the durations are 0.
    const double t = ReferenceTime::seconds(m_clock);
    const bool still = reduceMotion();
    m_step = step;
    m_scale = m_scale.retargeted(OnboardingBackdrop::scale(step, still), t,
                                 still ? 0 : OnboardingBackdrop::stepDuration);
    m_hue = m_hue.retargeted(OnboardingBackdrop::hueDegrees(step), t,
                             still ? 0 : OnboardingBackdrop::stepDuration);
    m_dots =
        m_dots.retargeted(step == 0 ? 1 : 0, t, still ? 0 : OnboardingBackdrop::dotsFadeDuration);
    showStep();
    m_ticker->refresh();
    update();
}

void OnboardingView::showStep() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (m_current) {
        column->removeWidget(m_current);
        // From the welcome step this runs inside the click of that view's own button, so deleting
        // the view at once would destroy the sender while its signal is being handled. deleteLater
        // waits for the event loop, and hiding takes the view off the screen until then.
        m_current->hide();
        m_current->deleteLater();
    }
    const bool dark = isDark();
    const bool still = reduceMotion();
    // The callbacks outlive this call, so they hold a QPointer, which turns null once the view is
    // destroyed.
    QPointer<OnboardingView> self(this);
    if (m_step == 0) {
        m_current = new WelcomeStepView(m_clock, dark, still, [self] {
            if (self)
                self->setStep(1);
        });
    } else if (m_step == 1) {
        m_current = new AccessibilityStepView(m_services, dark, still, [self] {
            if (self)
                self->setStep(2);
        });
        // This step comes in as a whole; the welcome step gets no effect here because it brings in
        // its elements one by one.
        EntranceEffect::attach(m_current, Entrance::appearIn, m_clock, still);
    } else {
        m_current = new FolderStepView(m_services, dark, [self] {
            if (self && self->m_onComplete)
                self->m_onComplete();
        });
        EntranceEffect::attach(m_current, Entrance::appearIn, m_clock, still);
    }
    // setParent hides the widget, so show has to come after it. Index 0 puts the step above the
    // fixed space at the bottom, and stretch 1 gives it the rest of the height.
    m_current->setParent(this);
    column->insertWidget(0, m_current, 1);
    m_current->show();
}

void OnboardingView::followDesktop() {
    // A step that takes changes in place is told of them. The backdrop and page dots read the
    // settings while painting, so update is enough for them.
    if (auto* accessibility = qobject_cast<AccessibilityStepView*>(m_current)) {
        accessibility->setDark(isDark());
        accessibility->setReduceMotion(reduceMotion());
    } else if (auto* folder = qobject_cast<FolderStepView*>(m_current)) {
        folder->setDark(isDark());
    }
    m_ticker->refresh();
    update();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The swing counts from the first show without Reduce Motion. The flag keeps a later show from
    // restarting it, which would make the axis jump.
    if (!m_swingStarted && !reduceMotion()) {
        m_swingStarted = true;
        m_shownAt = ReferenceTime::seconds(m_clock);
    }
    m_ticker->refresh();
}

bool OnboardingView::isMoving() const {
    const double t = ReferenceTime::seconds(m_clock);
    // Without Reduce Motion this is always true, as the axis swing has no end. The other three
    // tests matter under Reduce Motion, when a transition begun before it was switched on may
    // still be running.
    return !reduceMotion() || !m_scale.finished(t) || !m_hue.finished(t) || !m_dots.finished(t);
}

OnboardingView::Backdrop OnboardingView::backdropAt(double t) const {
    Backdrop b;
    const bool still = reduceMotion();
    b.scale = still ? 1 : m_scale.value(t);
    // Unlike zoom and axis, the hue still follows the step under Reduce Motion; setStep gives the
    // change no duration then.
    b.hueDegrees = m_hue.value(t);
    b.axis = m_swingStarted ? OnboardingBackdrop::axis(t - m_shownAt, still) : 0;
    b.dotsOpacity = m_dots.value(t);
    const auto stops = OnboardingBackdrop::gradientColors(isDark());
    for (size_t i = 0; i < stops.size(); ++i)
        b.colors[i] = OnboardingBackdrop::hueRotated(stops[i], b.hueDegrees);
    return b;
}

void OnboardingView::paintEvent(QPaintEvent*) {
    const double t = ReferenceTime::seconds(m_clock);
    const Backdrop b = backdropAt(t);
    const bool dark = isDark();
    QPainter p(this);
    const QSizeF size(width(), height());
    p.save();
    // Moves the centre to the origin, scales and moves back, so the zoom leaves the middle in
    // place: in a view 400 wide, 1.07 puts the left edge at 200 - 214 = -14. A scale below 1 would
    // leave a border unpainted.
    p.translate(size.width() / 2, size.height() / 2);
    p.scale(b.scale, b.scale);
    p.translate(-size.width() / 2, -size.height() / 2);
    const QPointF start = OnboardingBackdrop::axisStart(b.axis);
    const QPointF end = OnboardingBackdrop::axisEnd(b.axis);
    QLinearGradient gradient(QPointF(start.x() * size.width(), start.y() * size.height()),
                             QPointF(end.x() * size.width(), end.y() * size.height()));
    gradient.setColorAt(0, b.colors[0]);
    gradient.setColorAt(0.5, b.colors[1]);
    gradient.setColorAt(1, b.colors[2]);
    p.fillRect(QRectF(QPointF(), size), gradient);
    p.restore();

    // Once the fade has reached 0, the dot grid is not computed at all.
    if (b.dotsOpacity > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Light added in the dark appearance, an overlay in the light one.
        p.setCompositionMode(dark ? QPainter::CompositionMode_Plus
                                  : QPainter::CompositionMode_Overlay);
        p.setOpacity(b.dotsOpacity);
        for (const WelcomeDots::Dot& dot : WelcomeDots::dots(size, t, dark, reduceMotion())) {
            p.setBrush(QColor::fromRgbF(1, 1, 1, float(dot.alpha)));
            p.drawEllipse(dot.centre, dot.radius, dot.radius);
        }
        p.restore();
    }

    // The page dots: 6 across, 6 apart, 14 above the bottom edge.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor primary = OnboardingLook::primary(dark);
    // Three dots and two gaps of 6 make 30; neighbouring dots start 12 apart.
    const double rowWidth = 3 * 6 + 2 * 6;
    const double left = (width() - rowWidth) / 2;
    const double top = height() - 14 - 6;
    for (int i = 0; i < 3; ++i) {
        // A step beyond 2 still marks the last dot, matching showStep, which gives it the folder
        // step.
        const bool current = i == std::min(m_step, 2);
        // Scales the alpha that primary has: 0.85 becomes about 0.21 in light, and 1 becomes 0.25
        // in dark.
        p.setBrush(current ? primary
                           : PreferencesStyle::withAlpha(primary, primary.alphaF() * 0.25));
        p.drawEllipse(QRectF(left + i * 12, top, 6, 6));
    }
}
