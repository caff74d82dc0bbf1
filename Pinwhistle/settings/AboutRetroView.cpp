/*
 * Builds and paints the About box's black panel and connects its buttons to the services its owner
 * hands over. The constructor lays out the column, then makes the repaint ticker and the fade
 * timer, and applies the reduced-motion setting after them because that step touches both the
 * children and the ticker. The painting reads the time from the shared Clock, and the credits
 * sheet's opacity follows from the moment its fade began, so neither counts frames. The title,
 * scan lines, music button and credits sheet lie outside the layout, so resizeEvent() and a slot
 * follower place them by hand.
 */
#include "settings/AboutRetroView.h"

#include "platform/FileReveal.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/Updater.h"
#include "settings/AboutEffects.h"
#include "settings/AboutMusic.h"
#include "settings/AboutViews.h"
#include "settings/Blur.h"
#include "settings/Diagnostics.h"
#include "settings/Easing.h"
#include "settings/RepaintTicker.h"
#include "settings/PreferencesView.h"
#include "settings/ReferenceTime.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

// The text ends with its own separator and spaces because RetroMarquee draws copies end to end:
// without them the last word would run into the first one of the next copy.
const QString AboutRetroView::marqueeText = QStringLiteral(
    "GREETINGS TO ALL STICKY-NOTE ENJOYERS   ●   YOUR NOTES, YOUR FILES, FOREVER   ●   "
    "NO CLOUD, NO LOCK-IN   ●   JUST PLAIN MARKDOWN   ●   MADE WITH FUN ON A MAC   ●   ");

namespace {

// The glowing line between the update button and the action row.
class ZoneDivider final : public QWidget {
public:
    // Extra rows above and below the 5-high line. buildContent() takes the same amount off the
    // spacing on both sides (30 - 8 and 32 - 8), so changing it leaves the visible gaps as they
    // are.
    static constexpr int glowRoom = 8;

    ZoneDivider(const QColor& violet, QWidget* parent)
        : QWidget(parent)
        , m_violet(violet) {
        // 5 high, with room above and below for the glow: the gaps around it are that
        // much smaller.
        setFixedHeight(5 + 2 * glowRoom);
        // A press on the divider falls through to the view behind it, which starts the window
        // drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QImage dot(5, 5, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PreferencesStyle::withAlpha(violet, 0.9));
        p.drawEllipse(QRectF(0, 0, 5, 5));
        p.end();
        // The glow is blurred once here and only copied while painting. Its image reaches
        // m_glowMargin beyond the dot on each side, which paintEvent() subtracts again to put it
        // under the dot.
        m_glowMargin = Blur::marginFor(4);
        m_glow = Blur::shadow(dot, 4, PreferencesStyle::withAlpha(violet, 0.9), m_glowMargin);
    }

protected:
    // Walks x from left to right, adding each piece's width and the gap of 8. In the 420-wide box
    // with margins of 34 the widget is 352 wide, so each line gets (352 - 11 - 32) / 2 = 154.5 and
    // the last dot ends exactly at 352. A widget too narrow for the dots and gaps gets lines of
    // length 0, not negative ones.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double mid = height() / 2.0;
        // Dot 3, line, glowing dot 5, line, dot 3; 8 points apart.
        const double lineWidth = std::max(0.0, (width() - 3 - 5 - 3 - 4 * 8) / 2.0);
        double x = 0;
        p.setBrush(PreferencesStyle::withAlpha(m_violet, 0.5));
        p.drawEllipse(QRectF(x, mid - 1.5, 3, 3));
        x += 3 + 8;
        QLinearGradient rising(x, 0, x + lineWidth, 0);
        rising.setColorAt(0, PreferencesStyle::withAlpha(m_violet, 0.15));
        rising.setColorAt(1, PreferencesStyle::withAlpha(m_violet, 0.7));
        p.fillRect(QRectF(x, mid - 0.5, lineWidth, 1), rising);
        x += lineWidth + 8;
        p.drawImage(QPointF(x - m_glowMargin, mid - 2.5 - m_glowMargin), m_glow);
        p.setBrush(PreferencesStyle::withAlpha(m_violet, 0.9));
        p.drawEllipse(QRectF(x, mid - 2.5, 5, 5));
        x += 5 + 8;
        QLinearGradient falling(x, 0, x + lineWidth, 0);
        falling.setColorAt(0, PreferencesStyle::withAlpha(m_violet, 0.7));
        falling.setColorAt(1, PreferencesStyle::withAlpha(m_violet, 0.15));
        p.fillRect(QRectF(x, mid - 0.5, lineWidth, 1), falling);
        x += lineWidth + 8;
        p.setBrush(PreferencesStyle::withAlpha(m_violet, 0.5));
        p.drawEllipse(QRectF(x, mid - 1.5, 3, 3));
    }

private:
    QColor m_violet;
    QImage m_glow;
    int m_glowMargin = 0;
};

// A text that acts as a link.
class LinkButton final : public FocusRingButton {
public:
    LinkButton(const QString& text, const QColor& color, QWidget* parent)
        : FocusRingButton(parent)
        , m_color(color) {
        // Text and font come before setFixedSize(), since sizeHint() measures both.
        setText(text);
        setFont(PreferencesStyle::monospacedFont(10, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        // Focus arrives by the Tab key only; a click does not take it.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(PreferencesStyle::withAlpha(m_color, isDown() ? 0.6 : 0.9));
        // The top edge moves down by 1 to use up the extra row from sizeHint(), leaving the text
        // exactly its own line height.
        p.drawText(rect().adjusted(0, 1, 0, 0), Qt::AlignCenter, text());
        if (showsFocusRing()) {
            p.setPen(QPen(m_color, 1, Qt::DotLine));
            // drawRect() with a pen 1 wide paints one pixel past the rectangle's width and height,
            // so the ring is drawn 1 smaller to stay inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor m_color;
};

// Makes a centred, coloured label owned by its parent. It ignores the mouse, so the window can
// also be dragged by its texts.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setAlignment(Qt::AlignHCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Keeps the title over its slot in the column, with the margin for its glow around it.
class SlotFollower final : public QObject {
public:
    // The slot is the parent, so the follower lives exactly as long as the widget it watches and
    // needs no other owner.
    SlotFollower(QWidget* slot, TitleMark* title)
        : QObject(slot)
        , m_slot(slot)
        , m_title(title) {
        slot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_slot && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            place();
        // The event is only observed: returning true would keep it from the slot itself.
        return false;
    }

private:
    // Slot and title must share a parent, because the slot's geometry is used as the title's
    // without mapping. With a margin of 20, a slot of 400 by 78 gives a title of 440 by 118 around
    // the same centre.
    void place() {
        const int m = m_title->margin();
        m_title->setGeometry(m_slot->geometry().adjusted(-m, -m, m, m));
    }
    QWidget* m_slot;
    TitleMark* m_title;
};

} // namespace

// m_services is declared before m_clock and m_desktop, so it is already filled when they are bound
// to what it points to. The clock must not be null; a null desktop falls back to the current
// settings.
AboutRetroView::AboutRetroView(Services services, Accents accents, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_accents(accents)
    , m_clock(*m_services.clock)
    , m_desktop(m_services.desktop ? *m_services.desktop : DesktopSettings::current()) {
    setFixedWidth(boxWidth);
    setMinimumHeight(minimumHeight);
    setAutoFillBackground(false);
    // Promises Qt that paintEvent() covers each pixel it is asked for, so nothing is erased
    // beforehand. The black fill there keeps that promise and must stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildContent();
    m_ticker =
        new RepaintTicker(this, m_clock, RepaintTicker::displayFrame, [this] { return isAnimating(); });
    // Only the band with the dots changes from frame to frame in this widget; the moving children
    // have tickers of their own.
    m_ticker->setArea(QRect(0, 0, boxWidth, dotsFieldHeight));
    m_creditsTimer =
        m_clock.makeTimer([this] { stepCreditsFade(); }, true, Clock::Precision::Precise);
    connect(&m_desktop, &DesktopSettings::reduceMotionChanged, this,
            [this] { applyReduceMotion(); });
    applyReduceMotion();
    resize(sizeHint());
}

AboutRetroView::~AboutRetroView() = default;

// Children in the layout get their place from the column; the overlays are stacked by the order of
// the raise() calls. From bottom to top these are the title, the scan lines, the music button and
// the credits sheet, so the sheet covers the rest when it opens.
void AboutRetroView::buildContent() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(30);
    m_scene = new PushingHandsScene(PushingHands::Parameters(), m_clock, this);
    column->addWidget(m_scene, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* title = new TitleMark(AboutArt::titleLogo(), m_accents.neon, this);
    // An empty widget holds the title's place in the column at its bare size. The title itself is
    // larger by its glow, which would push its neighbours apart if it were in the layout.
    auto* slot = new QWidget(this);
    slot->setFixedSize(title->slotSize());
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    new SlotFollower(slot, title);
    m_title = title;
    column->addWidget(slot, 0, Qt::AlignHCenter);
    column->addSpacing(6);

    QFont taglineFont = PreferencesStyle::monospacedFont(12, QFont::DemiBold);
    taglineFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    column->addWidget(label(QStringLiteral("· MARKDOWN STICKY NOTES ·"), taglineFont,
                            PreferencesStyle::withAlpha(m_accents.neonAlt, 0.95), this));
    column->addSpacing(8);
    column->addWidget(label(versionLine(m_services.info),
                            PreferencesStyle::monospacedFont(11, QFont::Medium),
                            QColor::fromRgbF(1, 1, 1, 0.55f), this));
    column->addSpacing(10);

    m_update = new RetroButton(QStringLiteral("CHECK FOR UPDATES"),
                               QStringLiteral("arrow.down.circle"), m_accents.amber, 190, this);
    column->addWidget(m_update, 0, Qt::AlignHCenter);
    column->addSpacing(30 - ZoneDivider::glowRoom);

    auto* divider = new ZoneDivider(m_accents.violet, this);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(34, 0, 34, 0);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);
    column->addSpacing(32 - ZoneDivider::glowRoom);

    // Three buttons of 118 and two gaps of 8 take 370 of the 372 points between the margins, so a
    // wider button or gap no longer fits.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(24, 0, 24, 0);
    actions->setSpacing(8);
    m_website = new RetroButton(QStringLiteral("WEBSITE"), QStringLiteral("arrow.up.right"),
                                m_accents.amber, 118, this);
    m_diagnostics = new RetroButton(QStringLiteral("DIAGNOSTICS"), QStringLiteral("stethoscope"),
                                    m_accents.neonAlt, 118, this);
    m_contact = new RetroButton(QStringLiteral("CONTACT"), QStringLiteral("envelope"),
                                m_accents.neon, 118, this);
    actions->addStretch(1);
    actions->addWidget(m_website);
    actions->addWidget(m_diagnostics);
    actions->addWidget(m_contact);
    actions->addStretch(1);
    column->addLayout(actions);

    column->addSpacing(10);
    column->addStretch(1);

    column->addWidget(label(m_services.info.copyrightLine(), PreferencesStyle::monospacedFont(10),
                            QColor::fromRgbF(1, 1, 1, 0.45f), this));
    column->addSpacing(5);
    m_creditsLink =
        new LinkButton(QStringLiteral("[ credits / acknowledgments ]"), m_accents.neon, this);
    column->addWidget(m_creditsLink, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_marquee = new RetroMarquee(marqueeText, m_accents.amber,
                                 PreferencesStyle::monospacedFont(11, QFont::DemiBold),
                                 m_accents.neon, m_clock, this);
    column->addWidget(m_marquee);

    m_scanlines = new RetroScanlines(m_accents.violet, this);
    title->raise();
    m_scanlines->raise();

    if (m_services.music) {
        m_musicToggle =
            new MusicToggle(*m_services.music, m_accents.neon, m_accents.violet, m_clock, this);
        m_musicToggle->raise();
    }

    AcknowledgmentsView::FolderShower showFolder = m_services.showFolder;
    if (!showFolder)
        showFolder = [](const QString& folder) { FileManagerRevealer().showFolder(folder); };
    m_acknowledgments = new AcknowledgmentsView(
        AcknowledgmentsView::Colors(), [this] { setShowAcknowledgments(false); },
        std::move(showFolder), this);
    // setGraphicsEffect() hands the effect to the sheet, so m_creditsOpacity is valid only while
    // the sheet lives. It starts at 0, which makes the first opening fade in from nothing.
    m_creditsOpacity = new QGraphicsOpacityEffect(m_acknowledgments);
    m_creditsOpacity->setOpacity(0);
    m_acknowledgments->setGraphicsEffect(m_creditsOpacity);
    m_acknowledgments->hide();
    m_acknowledgments->raise();

    connect(m_update, &QAbstractButton::clicked, this, [this] {
        if (m_services.updates)
            m_services.updates->checkForUpdates();
    });
    connect(m_website, &QAbstractButton::clicked, this, [this] {
        // A text without a scheme can still be a valid relative URL, so the scheme is tested
        // separately and nothing is opened without one.
        const QUrl url(m_services.info.website, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            QDesktopServices::openUrl(url);
    });
    connect(m_contact, &QAbstractButton::clicked, this, [this] {
        const QUrl url(QStringLiteral("mailto:") + m_services.info.supportAddress,
                       QUrl::StrictMode);
        // The address is tested by itself because the "mailto:" in front keeps the URL from being
        // empty.
        if (!m_services.info.supportAddress.isEmpty() && url.isValid())
            QDesktopServices::openUrl(url);
    });
    connect(m_diagnostics, &QAbstractButton::clicked, this, [this] { pressDiagnostics(); });
    connect(m_creditsLink, &QAbstractButton::clicked, this,
            [this] { setShowAcknowledgments(true); });
}

// Version 1.2 and build 34 give "v1.2  ·  build 34".
QString AboutRetroView::versionLine(const BundleInfo& info) {
    return QStringLiteral("v") + info.version() + QStringLiteral("  ·  build ") + info.build();
}

// The layout's height wins only above the minimum: content of 580 gives 600, content of 640 gives
// 640.
QSize AboutRetroView::sizeHint() const {
    const int content = layout() ? layout()->sizeHint().height() : 0;
    return QSize(boxWidth, std::max(minimumHeight, content));
}

bool AboutRetroView::reduceMotion() const {
    return m_desktop.reduceMotion();
}

bool AboutRetroView::isAnimating() const {
    return !reduceMotion();
}

// Runs once at the end of construction and again whenever the desktop setting changes. The ticker
// has to be refreshed because its condition, isAnimating(), has just changed, and update() paints
// the frame that matches the new setting.
void AboutRetroView::applyReduceMotion() {
    const bool reduce = reduceMotion();
    m_scene->setReduceMotion(reduce);
    m_marquee->setReduceMotion(reduce);
    if (m_musicToggle)
        m_musicToggle->setReduceMotion(reduce);
    m_ticker->refresh();
    update();
}

// Presses at 0 s and 2 s put the label back at 2.5 s; the second reset at 4.5 s then sets the same
// plain look again.
void AboutRetroView::pressDiagnostics() {
    if (m_services.sendDiagnostics)
        m_services.sendDiagnostics();
    else
        Diagnostics::send();
    setDiagnosticsCopied(true);
    // Each press schedules its own reset; the first one due ends the feedback.
    m_clock.singleShot(this, copiedFeedback, [this] { setDiagnosticsCopied(false); });
}

// The plain look repeats the title, symbol and colour given in buildContent(); a change to one
// belongs in the other.
void AboutRetroView::setDiagnosticsCopied(bool copied) {
    m_diagnosticsCopied = copied;
    if (copied)
        m_diagnostics->setLook(QStringLiteral("COPIED ✓"), QStringLiteral("checkmark.circle.fill"),
                               m_accents.neon);
    else
        m_diagnostics->setLook(QStringLiteral("DIAGNOSTICS"), QStringLiteral("stethoscope"),
                               m_accents.neonAlt);
}

// The fade starts from the opacity of the moment, so turning round halfway does not jump: closed
// at 0.4, the sheet goes from 0.4 to 0, again over the whole creditsFade. A repeated request
// returns early and leaves a running fade alone.
void AboutRetroView::setShowAcknowledgments(bool show) {
    if (show == m_showAcknowledgments)
        return;
    m_showAcknowledgments = show;
    const double t = ReferenceTime::seconds(m_clock);
    m_creditsFrom = m_creditsOpacity->opacity();
    m_creditsTo = show ? 1 : 0;
    m_creditsStart = t;
    if (show) {
        m_acknowledgments->setGeometry(rect());
        m_acknowledgments->show();
        m_acknowledgments->raise();
    }
    // The timer starts before the first step because a step that finds the fade finished stops it.
    m_creditsTimer->start(RepaintTicker::displayFrame);
    stepCreditsFade();
}

double AboutRetroView::creditsOpacity() const {
    return m_acknowledgments->isVisible() ? m_creditsOpacity->opacity() : 0;
}

// Works out the opacity from the clock, so late or missed ticks do not lengthen the fade. The
// sheet is hidden only once a fade-out has ended; until then it must stay visible to be seen
// fading.
void AboutRetroView::stepCreditsFade() {
    const Tween fade{m_creditsFrom, m_creditsTo, m_creditsStart, creditsFade};
    const double t = ReferenceTime::seconds(m_clock);
    m_creditsOpacity->setOpacity(fade.value(t));
    if (!fade.finished(t))
        return;
    m_creditsTimer->stop();
    if (!m_showAcknowledgments)
        m_acknowledgments->hide();
}

void AboutRetroView::paintDotsField(QPainter& p, const QSizeF& box, double t, bool reduceMotion) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const RetroDots::Dot& dot :
         RetroDots::dots(QSizeF(box.width(), dotsFieldHeight), t, 3.8, 100, reduceMotion)) {
        // The field's fade and the vignette lie over the dots and the box's black only:
        // covering black with black changes nothing, so each dot is dimmed instead.
        QColor color = dot.color;
        // A dot with alpha 0.8 under a cover of 0.25 is drawn with 0.8 * 0.75 = 0.6.
        color.setAlphaF(float(color.alphaF() * (1 - RetroDots::coverAt(dot.centre, box))));
        p.setBrush(color);
        p.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
    p.restore();
}

void AboutRetroView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(event->rect(), Qt::black);
    // The dots fill rows 0 to 299, so a repaint that begins at row 300 or lower, such as one for
    // the marquee, skips working them out.
    if (event->rect().top() < dotsFieldHeight)
        paintDotsField(p, size(), ReferenceTime::seconds(m_clock), reduceMotion());
}

// Only the overlays are placed here. The music button keeps 3 points from the right edge and 5
// from the top, and is absent when the owner gave no music.
void AboutRetroView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scanlines->setGeometry(rect());
    m_acknowledgments->setGeometry(rect());
    if (m_musicToggle)
        m_musicToggle->move(width() - 3 - m_musicToggle->width(), 5);
}

void AboutRetroView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The handle is null until the window has a native one; the press then gets the default
        // treatment.
        if (QWindow* handle = window()->windowHandle()) {
            handle->startSystemMove();
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
