/*
 * Loads the About box's pictures and paints its title, hands scene, marquee, scan lines and
 * buttons. The moving widgets keep no animation state: each paint asks the clock for the time and
 * works out the frame from it, while the marquee and the music button use a ticker to repaint only
 * as long as they move. Costly pictures such as shadows, scaled hands and scan lines are prepared
 * once and then copied. The music button follows AboutMusic through its signal, so its look
 * changes with the music's state and not with the click itself.
 */
#include "settings/AboutViews.h"

#include "platform/gui/SymbolIcon.h"
#include "settings/AboutMusic.h"
#include "settings/Blur.h"
#include "settings/RepaintTicker.h"
#include "settings/PreferencesView.h"
#include "settings/ReferenceTime.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace AboutArt {
namespace {

// A missing or unreadable file gives a null image instead of an error. TitleMark then writes its
// name as text, and PushingHandsScene leaves the picture out.
QImage load(const QString& name) {
    const auto path = AppResources::url(name, QStringLiteral("png"));
    if (!path)
        return QImage();
    QImageReader reader(*path);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Like the pictures below, read at the first call and kept until the program ends. A null result
// is kept as well, so a failed load is not tried again.
const QImage& titleLogo() {
    static const QImage image = load(QStringLiteral("PW_title_plain"));
    return image;
}
const QImage& handL() {
    static const QImage image = load(QStringLiteral("hand_l_dither"));
    return image;
}
const QImage& handR() {
    static const QImage image = load(QStringLiteral("hand_r_dither"));
    return image;
}
const QImage& note1() {
    static const QImage image = load(QStringLiteral("pw_pixel_1"));
    return image;
}
const QImage& note2() {
    static const QImage image = load(QStringLiteral("pw_pixel_2"));
    return image;
}

} // namespace AboutArt

// ---- TitleMark

TitleMark::TitleMark(const QImage& art, const QColor& neon, QWidget* parent)
    : QWidget(parent)
    , m_showsArt(!art.isNull()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Pinwhistle"));
    if (m_showsArt) {
        // The art is stretched to this size whatever its own proportions are.
        m_slot = QSize(400, 78);
        // One more than the blur asks for, because the shadow is drawn 1 lower and would otherwise
        // lose its last row.
        m_margin = Blur::marginFor(5) + 1;
        m_face = art.scaled(m_slot, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_layers.push_back(
            {Blur::shadow(m_face, 5, QColor::fromRgbF(0, 0, 0, 0.55f), m_margin), QPoint(0, 1)});
        return;
    }
    // Without the art the name is drawn as glowing text. The letter spacing must be set before the
    // metrics are taken, or the slot comes out too narrow.
    QFont font = PreferencesStyle::monospacedFont(34, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 7);
    const QString text = QStringLiteral("PINWHISTLE");
    const QFontMetrics metrics(font);
    m_slot = QSize(metrics.horizontalAdvance(text), metrics.height());
    // Both glows use the margin of the wider blur, so their images line up with each other and
    // with the face.
    m_margin = Blur::marginFor(15);
    m_face = QImage(m_slot, QImage::Format_ARGB32_Premultiplied);
    m_face.fill(Qt::transparent);
    {
        // The block ends the painter before the shadows are made from m_face.
        QPainter p(&m_face);
        p.setFont(font);
        p.setPen(neon);
        p.drawText(QRect(QPoint(), m_slot), Qt::AlignCenter, text);
    }
    // Layers are painted in this order: the wide faint glow first, the tight bright one over it,
    // and the face last.
    m_layers.push_back(
        {Blur::shadow(m_face, 15, PreferencesStyle::withAlpha(neon, 0.5), m_margin), {}});
    m_layers.push_back(
        {Blur::shadow(m_face, 6, PreferencesStyle::withAlpha(neon, 0.9), m_margin), {}});
}

void TitleMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const Layer& layer : m_layers)
        p.drawImage(layer.offset, layer.image);
    // The layers already contain the margin and start at the corner; the face does not, so it is
    // moved in by it.
    p.drawImage(QPoint(m_margin, m_margin), m_face);
}

// ---- PushingHandsScene

PushingHandsScene::PushingHandsScene(const PushingHands::Parameters& parameters, Clock& clock,
                                     QWidget* parent)
    : QWidget(parent)
    , m_parameters(parameters)
    , m_clock(clock)
    , m_leftWidth(PushingHands::handWidth(AboutArt::handL().size(), parameters.handHeight))
    , m_rightWidth(PushingHands::handWidth(AboutArt::handR().size(), parameters.handHeight)) {
    setFixedSize(int(parameters.sceneWidth), int(parameters.sceneHeight));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PushingHandsScene::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    update();
}

// Depends only on the time, the setting and the sizes fixed at construction, so the same t gives
// the same frame.
PushingHands::Frame PushingHandsScene::frameAt(double t) const {
    return PushingHands::frame(m_parameters, t, m_reduceMotion, m_leftWidth, m_rightWidth);
}

void PushingHandsScene::paintEvent(QPaintEvent*) {
    const PushingHands::Frame f = frameAt(ReferenceTime::seconds(m_clock));
    const qreal ratio = devicePixelRatioF();
    // Rebuilds the pixmaps when the widget is first painted or lands on a screen with another
    // pixel ratio. Their sizes come from the frame at that moment; later frames only supply
    // positions.
    if (ratio != m_ratio) {
        // Scaled once for the screen: the hands smoothly, the notes with hard pixels.
        m_ratio = ratio;
        auto scaled = [ratio](const QImage& image, const QSizeF& size,
                              Qt::TransformationMode mode) {
            if (image.isNull())
                return QPixmap();
            // At ratio 2 a picture of 50 by 80 points becomes 100 by 160 pixels, and
            // setDevicePixelRatio() makes it cover 50 by 80 points again.
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled((size * ratio).toSize(), Qt::IgnoreAspectRatio, mode));
            pixmap.setDevicePixelRatio(ratio);
            return pixmap;
        };
        m_handL = scaled(AboutArt::handL(), f.leftHand.size(), Qt::SmoothTransformation);
        m_handR = scaled(AboutArt::handR(), f.rightHand.size(), Qt::SmoothTransformation);
        m_note1 = scaled(AboutArt::note1(), f.leftNote.size(), Qt::FastTransformation);
        m_note2 = scaled(AboutArt::note2(), f.rightNote.size(), Qt::FastTransformation);
    }
    // On whole device pixels, so that every frame is a plain copy of the scaled pictures.
    auto at = [ratio](const QRectF& r) {
        // At ratio 2 an x of 10.3 becomes 20.6 pixels, is rounded to 21 and drawn at 10.5.
        return QPointF(std::round(r.x() * ratio) / ratio, std::round(r.y() * ratio) / ratio);
    };
    QPainter p(this);
    // The order is the stacking: the notes are drawn after the hands and cover them where they
    // meet.
    for (const auto& [pixmap, place] : {std::pair{&m_handL, f.leftHand},
                                        {&m_handR, f.rightHand},
                                        {&m_note1, f.leftNote},
                                        {&m_note2, f.rightNote}}) {
        if (!pixmap->isNull())
            p.drawPixmap(at(place), *pixmap);
    }
}

// ---- RetroMarquee

RetroMarquee::RetroMarquee(QString text, QColor color, QFont font, QColor topLine, Clock& clock,
                           QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_color(color)
    , m_font(std::move(font))
    , m_topLine(topLine)
    , m_clock(clock) {
    setFixedHeight(26);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ticker =
        new RepaintTicker(this, clock, RepaintTicker::displayFrame, [this] { return isMoving(); });
}

void RetroMarquee::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    m_ticker->refresh();
    update();
}

int RetroMarquee::copyCount() const {
    return MarqueeMotion::copies(width(), m_unit);
}

double RetroMarquee::shiftAt(double t) const {
    return MarqueeMotion::shift(t, m_unit, m_reduceMotion);
}

// Without a measured text width there is no distance to scroll, so the strip stands still until
// showEvent() has run.
bool RetroMarquee::isMoving() const {
    return !m_reduceMotion && m_unit > 0;
}

// Measures the text once, at the first show. The ticker is refreshed afterwards because isMoving()
// depends on that width.
void RetroMarquee::showEvent(QShowEvent* event) {
    if (m_unit <= 0)
        m_unit = QFontMetricsF(m_font).horizontalAdvance(m_text);
    QWidget::showEvent(event);
    m_ticker->refresh();
}

void RetroMarquee::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.55f));
    p.setClipRect(rect());
    p.setFont(m_font);
    p.setPen(m_color);
    const double offset = shiftAt(ReferenceTime::seconds(m_clock));
    const QFontMetricsF metrics(m_font);
    // Covers a paint that comes before the first show, when m_unit is not measured yet.
    const double advance = m_unit > 0 ? m_unit : metrics.horizontalAdvance(m_text);
    // Centres the text line: in a height of 26, metrics of 14 with an ascent of 11 put the
    // baseline at 6 + 11 = 17.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    const int copies = copyCount();
    for (int i = 0; i < copies; ++i) {
        // With a text 900 wide, a strip of 420 and an offset of 600, copy 0 runs from -600 to 300
        // and copy 1 starts at 300, so the seam is filled. At an offset of 100, copy 1 would start
        // at 800 and the loop ends.
        const double x = i * advance - offset;
        if (x > width())
            break;
        if (x + advance < 0)
            continue;
        p.drawText(QPointF(x, baseline), m_text);
    }
    QColor line = m_topLine;
    line.setAlphaF(0.3f);
    p.fillRect(QRectF(0, 0, width(), 1), line);
}

// ---- RetroScanlines

RetroScanlines::RetroScanlines(QColor frame, QWidget* parent)
    : QWidget(parent)
    , m_frame(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RetroScanlines::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // The size is compared in device pixels, so a resize and a change of screen both rebuild the
    // picture.
    if (m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio) {
        // The lines and the frame never move: drawn once, laid over the changed part.
        m_picture = QPixmap(size() * ratio);
        // Set before the painter opens, so that the drawing below works in points.
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        // Multiplying by black at 10 % darkens as much as covering with it does.
        const QColor line = QColor::fromRgbF(0, 0, 0, 0.10f);
        for (const double y : Scanlines::lineTops(height()))
            p.fillRect(QRectF(0, y, width(), 1), line);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(PreferencesStyle::withAlpha(m_frame, 0.3), 1));
        p.setBrush(Qt::NoBrush);
        // Half a point inward puts the middle of the 1-wide stroke on the centre of the outermost
        // row, which keeps the whole line inside.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    QPainter p(this);
    const QRect dirty = event->rect();
    // The target is in points but the source in the pixmap's own pixels: at ratio 2 a changed part
    // at (10, 20) of 100 by 50 is read from (20, 40) with 200 by 100.
    p.drawPixmap(dirty, m_picture,
                 QRectF(QRectF(dirty).topLeft() * ratio, QSizeF(dirty.size()) * ratio));
}

// ---- MusicToggle

MusicToggle::MusicToggle(AboutMusic& music, QColor on, QColor off, Clock& clock, QWidget* parent)
    : FocusRingButton(parent)
    , m_music(music)
    , m_on(on)
    , m_off(off)
    , m_clock(clock) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Music"));
    // Integer division gives 83 ms, about twelve frames a second.
    m_ticker = new RepaintTicker(this, clock, Clock::Milliseconds(1000 / 12),
                               [this] { return isAnimating(); });
    connect(&m_music, &AboutMusic::isPlayingChanged, this, [this] { followMusic(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Read before anything else, since fadeOut() and play() change it. The muted setting is
        // stored first, so the user's choice is kept even when the music then fails to start.
        const bool wasPlaying = m_music.isPlaying();
        AppSettings::setValue(SettingsKey::aboutMusicMuted, wasPlaying);
        if (wasPlaying)
            m_music.fadeOut();
        else
            m_music.play();
    });
    // The signal reports changes only, so the state that already holds has to be taken over here.
    followMusic();
}

void MusicToggle::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    m_ticker->refresh();
    update();
}

double MusicToggle::barHeight(int index, double t) const {
    return MusicBars::height(index, t, m_music.isPlaying(), m_reduceMotion);
}

bool MusicToggle::isAnimating() const {
    return m_music.isPlaying() && !m_reduceMotion;
}

// isPlaying() turns false as soon as a fade-out begins, so the button goes dim and its bars stop
// while the music is still fading.
void MusicToggle::followMusic() {
    const bool playing = m_music.isPlaying();
    setToolTip(playing ? QStringLiteral("Turn music off") : QStringLiteral("Turn music on"));
    setAccessibleDescription(playing ? QStringLiteral("On") : QStringLiteral("Off"));
    m_ticker->refresh();
    update();
}

void MusicToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double t = ReferenceTime::seconds(m_clock);
    QColor color = m_on;
    if (!m_music.isPlaying()) {
        color = m_off;
        color.setAlphaF(0.6f);
    }
    // Three bars 3 wide and 2 apart, centred on a 10-point-high row, 6 points inside the button.
    const double rowTop = 6;
    const double rowHeight = 10;
    for (int i = 0; i < 3; ++i) {
        const double h = barHeight(i, t);
        // The bars start at x 6, 11 and 16. A height of 4 leaves 3 above and below in the row, so
        // that bar runs from y 9 to 13.
        p.fillRect(QRectF(6 + i * 5, rowTop + (rowHeight - h) / 2, 3, h), color);
    }
    if (showsFocusRing()) {
        p.setPen(QPen(m_on, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- RetroButton

RetroButton::RetroButton(const QString& title, const QString& symbol, QColor tint, int width,
                         QWidget* parent)
    : FocusRingButton(parent)
    , m_symbol(symbol)
    , m_tint(tint)
    , m_width(width) {
    setText(title);
    QFont font = PreferencesStyle::monospacedFont(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

// The button keeps its size, so a shorter or longer title does not shift the row it stands in.
void RetroButton::setLook(const QString& title, const QString& symbol, QColor tint) {
    setText(title);
    m_symbol = symbol;
    m_tint = tint;
    m_iconRatio = 0;
    update();
}

QSize RetroButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The row is as high as the text or the 10-point icon, whichever is larger, plus 8 above and
    // below: text of 14 gives 30.
    return QSize(m_width, std::max(metrics.height(), 10) + 16);
}

void RetroButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
    p.drawRoundedRect(plate, 5, 5);
    QColor wash = m_tint;
    // The tint lies over the dark plate and nearly doubles while the button is held down, which is
    // its pressed look.
    wash.setAlphaF(isDown() ? 0.30f : 0.16f);
    p.setBrush(wash);
    p.drawRoundedRect(plate, 5, 5);
    QColor stroke = m_tint;
    stroke.setAlphaF(0.9f);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(stroke, 1));
    p.drawRoundedRect(plate, 5, 5);

    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    const QPixmap icon = m_symbol.isEmpty()
                             ? QPixmap()
                             : SymbolIcon::pixmap(m_symbol, 10, m_tint, devicePixelRatioF());
    // The gap of 4 belongs to the icon, so a button without one centres its text alone.
    const double iconWidth = icon.isNull() ? 0 : 10 + 4;
    // Icon and text are centred as one group: in a width of 118 with text of 56, the icon starts
    // at (118 - 14 - 56) / 2 = 24 and the text at 38, leaving 24 on the right.
    double x = (width() - iconWidth - textWidth) / 2;
    if (!icon.isNull()) {
        p.drawPixmap(QPointF(x, (height() - 10) / 2.0), icon);
        x += iconWidth;
    }
    p.setPen(m_tint);
    p.setFont(font());
    p.drawText(QPointF(x, (height() - metrics.height()) / 2 + metrics.ascent()), text());
    if (showsFocusRing()) {
        p.setPen(QPen(m_tint, 1, Qt::DotLine));
        p.drawRoundedRect(plate.adjusted(2, 2, -2, -2), 3, 3);
    }
}
