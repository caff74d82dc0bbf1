#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// The About box's moving pictures as pure functions of the time t (seconds since the reference
// date, ReferenceTime): the views only draw what these return.

// Two pixel hands pushing two pixel notes together and apart once per cycle.
namespace PushingHands {

struct Parameters {
    double sceneHeight = 128;
    double sceneWidth = 420;
    double handHeight = 118;
    double noteSize = 60;
    double apartHalf = 88;
    double fingerDrop = 6;
    double fingerInset = 10;
    double cycle = 3.8;
};

struct Frame {
    double push = 0;                                 // 0 apart … 1 touching
    double distance = 0;                             // of each note's centre from the middle
    QRectF leftHand, rightHand, leftNote, rightNote; // in the scene's coordinates
};

// The width of a hand `handHeight` high: its image's aspect, 1.5 without an image or for an
// image without height.
double handWidth(const QSizeF& imageSize, double handHeight);

Frame frame(const Parameters& p, double t, bool reduceMotion, double leftHandWidth,
            double rightHandWidth);

} // namespace PushingHands

// The grid of coloured dots behind the scene, with a ring running out from the point where the
// notes touch, once per cycle.
namespace RetroDots {

inline constexpr double spacing = 24;

struct Dot {
    QPointF centre;
    double radius = 0;
    double intensity = 0;
    QColor color; // with its opacity
};

// Seconds since the notes last touched (they touch at half of every cycle).
double sinceTouch(double t, double cycle);
std::vector<Dot> dots(const QSizeF& size, double t, double cycle, double contactY,
                      bool reduceMotion);

// How much black lies over the field at `point` of a box of size `box`, 0 … 1: the field fades
// out over the lowest third of its 300 points, and a vignette centred across the box and 30 %
// down darkens by half within 20 points of its centre, fading out at 240.
double coverAt(const QPointF& point, const QSizeF& box);

} // namespace RetroDots

// The text strip that scrolls left endlessly.
namespace MarqueeMotion {

inline constexpr double speed = 46; // points per second

// Copies of the text the strip holds for a strip `width` wide and copies `unit` wide (the
// unit not yet measured: 3).
int copies(double width, double unit);
// How far the strip is moved left.
double shift(double t, double unit, bool reduceMotion);

} // namespace MarqueeMotion

// Faint horizontal lines, one point high every three points, over the whole box.
namespace Scanlines {

std::vector<double> lineTops(double height);

} // namespace Scanlines

// The three bars of the music button.
namespace MusicBars {

// Bar `index` (0, 1 or 2) at `t`: 2, 4, 6, 8 or 10 points.
double height(int index, double t, bool playing, bool reduceMotion);

} // namespace MusicBars
