#pragma once

#include "settings/Easing.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

class QPainter;

// The onboarding window's moving backdrop and entrances as pure functions of the time t
// (seconds since the reference date, ReferenceTime).

// The field of soft white dots behind the welcome step, with rings of light running outward
// from a point across the middle and 35 % down.
namespace WelcomeDots {

inline constexpr double spacing = 24;

struct Dot {
    QPointF centre;
    double radius = 0;
    double alpha = 0;
};

double falloff(double distance, double maxRadius);
// Every dot bright enough to draw (alpha above 0.01); t is 0 under Reduce Motion.
std::vector<Dot> dots(const QSizeF& size, double t, bool dark, bool reduceMotion);

} // namespace WelcomeDots

// How a step, or an element of the welcome step, comes in: it fades in while rising into
// place from a little below; under Reduce Motion it simply shows.
namespace Entrance {

struct Kind {
    double offset = 0;   // points below its place while hidden
    double duration = 0; // seconds
    double delay = 0;    // seconds after it is first shown
};

inline constexpr Kind appearIn{10, 0.45, 0};
inline constexpr Kind staggered(double delay) {
    return Kind{12, 0.5, delay};
}

struct State {
    double opacity = 0;
    double offset = 0;
    bool operator==(const State&) const = default;
};

// `elapsed` seconds after it was first shown (ease-out).
State state(const Kind& kind, double elapsed, bool reduceMotion);
bool settled(const Kind& kind, double elapsed, bool reduceMotion);

} // namespace Entrance

// The colour gradient behind every step: it zooms and turns its hue with each step and swings
// its axis slowly between the two diagonals.
namespace OnboardingBackdrop {

std::array<QColor, 3> gradientColors(bool dark);
// The colour with its hue turned by `degrees`.
QColor hueRotated(const QColor& color, double degrees);

double scale(int step, bool reduceMotion); // 1, 1.07, 1.14
double hueDegrees(int step);               // 0, 22, 44
inline constexpr double stepDuration = 0.75;
inline constexpr double dotsFadeDuration = 0.6;
inline constexpr double swingPeriod = 9;

// Where the axis stands `sinceShown` seconds after the window first showed: 0 from the
// top-right to the bottom-left corner, 1 from the top-left to the bottom-right, easing there
// and back every 9 s. Always 0 under Reduce Motion.
double axis(double sinceShown, bool reduceMotion);
// The gradient's start and end as unit points of the window for an axis value.
QPointF axisStart(double axis);
QPointF axisEnd(double axis);

} // namespace OnboardingBackdrop

// The onboarding's step icons: a shipped PNG decoded once as a thumbnail whose largest side is
// at most `maxPixel` pixels, a point per pixel; null when it is missing or unreadable.
QImage downsampledBundledIcon(const QString& name, int maxPixel);

// Draws a step icon fitted into a square of `size` points at `centre` with its soft shadow,
// or without an image the symbol `fallback` at 36 points in `accent`.
void paintOnboardingStepIcon(QPainter& painter, const QImage& image, const QString& fallback,
                             double size, const QPointF& centre, const QColor& accent,
                             double opacity = 1);
