#pragma once

#include "platform/Clock.h"
#include "settings/AboutEffects.h"

#include "settings/FocusRingButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class AboutMusic;
class RepaintTicker;

// The animated and styled pieces of the About box. Each draws a pure function of the clock's
// time (AboutEffects) and is still under Reduce Motion.

// The shipped pictures of the About box, read once per process; a null image when its file is
// missing or unreadable.
namespace AboutArt {
const QImage& titleLogo(); // "PW_title_plain"
const QImage& handL();     // "hand_l_dither"
const QImage& handR();     // "hand_r_dither"
const QImage& note1();     // "pw_pixel_1"
const QImage& note2();     // "pw_pixel_2"
} // namespace AboutArt

// The title: the pixel art stretched with hard pixels under a soft shadow, or without the art
// the name in neon with two glows. It lies over a slot of the box's column (slotSize()) and
// reaches `margin()` past it on every side for its shadow.
class TitleMark final : public QWidget {
public:
    TitleMark(const QImage& art, const QColor& neon, QWidget* parent = nullptr);

    QSize slotSize() const { return m_slot; }
    int margin() const { return m_margin; }
    bool showsArt() const { return m_showsArt; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layer {
        QImage image; // already carries the margin
        QPoint offset;
    };
    QSize m_slot;
    int m_margin = 0;
    bool m_showsArt = false;
    QImage m_face;
    std::vector<Layer> m_layers;
};

// Two pixel hands push two pixel notes together and apart once per cycle. It has no timer of
// its own: the box repaints it with the dot field behind it, from the same time.
class PushingHandsScene final : public QWidget {
public:
    PushingHandsScene(const PushingHands::Parameters& parameters, Clock& clock,
                      QWidget* parent = nullptr);

    void setReduceMotion(bool reduce);
    PushingHands::Frame frameAt(double t) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PushingHands::Parameters m_parameters;
    Clock& m_clock;
    bool m_reduceMotion = false;
    double m_leftWidth;
    double m_rightWidth;
    qreal m_ratio = 0; // of the scaled pictures below
    QPixmap m_handL, m_handR, m_note1, m_note2;
};

// A strip of text that scrolls left endlessly, once the width of one copy is measured.
class RetroMarquee final : public QWidget {
public:
    RetroMarquee(QString text, QColor color, QFont font, QColor topLine, Clock& clock,
                 QWidget* parent = nullptr);

    void setReduceMotion(bool reduce);
    double unit() const { return m_unit; }
    int copyCount() const;
    double shiftAt(double t) const;
    bool isMoving() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    QFont m_font;
    QColor m_topLine;
    Clock& m_clock;
    bool m_reduceMotion = false;
    double m_unit = 0; // measured when first on screen, then kept
    RepaintTicker* m_ticker = nullptr;
};

// Scan lines over the whole box, and its thin frame; lets every click through.
class RetroScanlines final : public QWidget {
public:
    RetroScanlines(QColor frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_frame;
    QPixmap m_picture;
};

// Three equaliser bars that dance while the music plays; a click switches it on or off and
// stores the choice in "aboutMusicMuted".
class MusicToggle final : public FocusRingButton {
public:
    MusicToggle(AboutMusic& music, QColor on, QColor off, Clock& clock, QWidget* parent = nullptr);

    void setReduceMotion(bool reduce);
    double barHeight(int index, double t) const;
    bool isAnimating() const;

    QSize sizeHint() const override { return QSize(25, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followMusic();

    AboutMusic& m_music;
    QColor m_on;
    QColor m_off;
    Clock& m_clock;
    bool m_reduceMotion = false;
    RepaintTicker* m_ticker = nullptr;
};

// The box's buttons: a symbol and a monospaced title in the tint, on a dark rounded plate
// washed and outlined in the tint; exactly `width` wide.
class RetroButton final : public FocusRingButton {
public:
    RetroButton(const QString& title, const QString& symbol, QColor tint, int width,
                QWidget* parent = nullptr);

    void setLook(const QString& title, const QString& symbol, QColor tint);
    QString symbol() const { return m_symbol; }
    QColor tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_tint;
    int m_width;
    qreal m_iconRatio = 0; // of m_icon; 0 to draw it again
    QPixmap m_icon;
};
