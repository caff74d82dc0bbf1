#pragma once

#include "store/NoteColor.h"

#include <QColor>
#include <QConicalGradient>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// The animated light around a ringing note, a note flashed to show where it is, and the alarm
// preview: a canvas 56 points larger than the note on every side, drawn as a function of the
// frame's date. Everything here is pure drawing: the window that shows it is AlarmHaloWindow.

// The four looks, stored in "alarmHaloStyle" by their raw values.
enum class AlarmHaloStyle { bloom, rings, both, aura };

// Exactly "bloom", "rings", "both" or "aura"; none for any other text.
std::optional<AlarmHaloStyle> alarmHaloStyle(QStringView rawValue);
QString rawValue(AlarmHaloStyle style);
// The look the setting asks for: aura when it is absent or holds something else.
AlarmHaloStyle storedAlarmHaloStyle();

// How long a halo plays: once, from a start for a number of seconds, or until it is removed.
struct AlarmHaloRun {
    enum class Kind { sustained, oneShot };
    Kind kind = Kind::sustained;
    QDateTime start; // one-shot only
    double duration = 0;

    static AlarmHaloRun sustained() { return {}; }
    static AlarmHaloRun oneShot(const QDateTime& start, double duration) {
        return {Kind::oneShot, start, duration};
    }
    bool isSustained() const { return kind == Kind::sustained; }
    // (date − start) / duration; meaningful for a one-shot run only.
    double progress(const QDateTime& date) const;

    friend bool operator==(const AlarmHaloRun&, const AlarmHaloRun&) = default;
};

// A one-shot halo's strength over its run: 0 outside 0 < x < 1, rising over the first 20 %
// (0.5 − 0.5 cos(πx / 0.2)) and falling over the rest (0.5 + 0.5 cos(π(x − 0.2) / 0.8)).
namespace BloomEnvelope {
double oneShot(double progress);
}

// The shapes of the classic looks, in canvas coordinates (origin top-left, points), where the
// note's own edge lies `inset` inside the canvas edge.
namespace AlarmHaloGeometry {

// Seconds since 2001-01-01 00:00 UTC: the time the sustained beats and turns are counted in.
double referenceSeconds(const QDateTime& date);

// A rounded rectangle filled (lineWidth 0) or stroked along its outline at `opacity` of the
// note's colour.
struct Shape {
    QRectF rect;
    double cornerRadius = 0;
    double opacity = 0;
    double lineWidth = 0;
};

// Where in its beat a classic halo is at `date`: frac(t / period) while sustained, the run's
// progress while a one-shot run plays; none (nothing drawn) before or after a one-shot run.
std::optional<double> beat(const AlarmHaloRun& run, const QDateTime& date, double period);

// Ten glowing layers from the note's edge outward, faintest outside.
std::vector<Shape> bloom(QSizeF canvas, double inset, double cornerRadius, double beat,
                         bool sustained);
// `ringCount` outlines evenly spread in phase, each born at the note's edge 4 points wide and
// fading out 2 points wide at the canvas edge. Faint and empty rings are left out.
std::vector<Shape> rings(QSizeF canvas, double inset, double cornerRadius, double beat,
                         int ringCount);
// The one still outline that stands for both with reduced motion, stroked inside its border
// (the stroke's centre line is given).
Shape stillFrame(QSizeF canvas, double inset, double cornerRadius);

} // namespace AlarmHaloGeometry

// The aura: three blurred, masked bands of coloured light circling the note.
namespace AlarmAura {

struct Band {
    double width = 0;
    double blur = 0;
    double strength = 0;
    double lag = 0; // degrees the bright part of the mask trails the colours
};
const std::array<Band, 3>& bands();

// The mask's opacities around the note, evenly spread: `intensity` while sustained, `sweep`
// for a one-shot run.
const std::vector<double>& intensity();
const std::vector<double>& sweep();

// A rainbow for white and black notes; eight hues around the note's own otherwise.
std::vector<QColor> palette(NoteColor color);

// The colours evenly spread round `centre`, clockwise on screen from `startDegrees` clockwise
// from 3 o'clock, back to the first colour at the same angle.
QConicalGradient angularGradient(QPointF centre, double startDegrees,
                                 const std::vector<QColor>& colours);

// Turns of the colour sweep at `date`: 0 when still; frac(t · turnsPerSecond) while sustained;
// an ease-out from 0.6 to 1.6 turns over a one-shot run.
double lap(const AlarmHaloRun& run, const QDateTime& date, double turnsPerSecond, bool still);
// The whole aura's opacity: 0.9 still, else 0.85 + 0.15 sin(2πt / period) while sustained; the
// bloom envelope of the run's progress for a one-shot run (still or not).
double level(const AlarmHaloRun& run, const QDateTime& date, double period, bool still);

} // namespace AlarmAura

// A blur of premultiplied ARGB pixels by three passes of a box in each direction, close to a
// Gaussian of standard deviation `sigma` pixels; what lies outside the image counts as clear.
namespace BoxBlur {
void blur(QImage& image, double sigma);
// Only the pixels of `region` less those of `hole` (a rectangle inside it, possibly empty):
// the caller knows that everything else is clear, before and after, and stays so.
void blur(QImage& image, double sigma, const QRect& region, const QRect& hole);
// How far the blur reaches beyond what it blurs, in pixels.
int reach(double sigma);
} // namespace BoxBlur

// Draws the aura on a canvas. Keeps its scratch images between frames, so one view draws one
// halo. Main thread only.
class AlarmAuraView {
public:
    struct Parameters {
        NoteColor noteColor;
        double cornerRadius = 8;
        double inset = 56;
        AlarmHaloRun run;
        double period = 2;
        double turnsPerSecond = 1.0 / 3;
    };

    explicit AlarmAuraView(Parameters parameters);

    const Parameters& parameters() const { return m_parameters; }
    // The frame of `date` on a canvas of `size` points; `pixelRatio` device pixels per point.
    void paint(QPainter& painter, QSizeF size, const QDateTime& date, bool still,
               double pixelRatio);
    // A sustained aura with reduced motion stands still: nothing changes from frame to frame.
    bool isAnimating(bool still) const { return !(still && m_parameters.run.isSustained()); }

private:
    // Where a band's light can be, in canvas points: within `outer`, outside `inner`.
    struct Ring {
        QRectF outer;
        QRectF inner;
    };
    Ring ringOf(const AlarmAura::Band& band, QSizeF size) const;
    QConicalGradient maskedGradient(QPointF centre, double startDegrees, double lag,
                                    const std::vector<double>& profile) const;
    void paintBand(QImage& into, const AlarmAura::Band& band, QSizeF size, double lap,
                   const std::vector<double>& profile, double pixelRatio, int index);

    Parameters m_parameters;
    std::vector<QColor> m_palette;
    std::array<QImage, 3> m_bandImages;
    QImage m_canvas;
};

// A halo's drawing: the aura, or the classic bloom, rings or both. Main thread only.
class AlarmHaloView {
public:
    struct Parameters {
        NoteColor noteColor;
        double cornerRadius = 8;
        double inset = 56;
        AlarmHaloStyle style = AlarmHaloStyle::aura;
        AlarmHaloRun run;
        double period = 2;
        int ringCount = 3;
    };

    explicit AlarmHaloView(Parameters parameters);

    const Parameters& parameters() const { return m_parameters; }
    // The frame of `date` on a clear canvas of `size` points, at the painter's pixel ratio.
    // `reduceMotion` is the desktop's setting at that frame.
    void paint(QPainter& painter, QSizeF size, const QDateTime& date, bool reduceMotion);
    // Whether later frames may differ from this one: false for the still looks.
    bool isAnimating(bool reduceMotion) const;

private:
    Parameters m_parameters;
    QColor m_color;
    std::optional<AlarmAuraView> m_aura;
};
