#pragma once

#include <array>

class QWidget;

// The palette's two size steps, the rule that turns any stored number into one of them and
// the rule that moves between them; and the scale value a palette view draws at.
namespace PaletteScale {

inline constexpr std::array<double, 2> steps{1.0, 1.15};

// The step nearer to `stored` (1.0 on a tie); 1.0 for zero, negative, infinite or NaN.
double resolve(double stored);

// The setting "paletteScale" through resolve(); 1.0 when absent or not a number.
double current();

// n = 0 gives 1.0; otherwise the step `scale` resolves to moved by n, clamped to the steps.
double stepped(double scale, int n);

// The scale a view draws at: its nearest ancestor's (itself included) that the palette's
// root set with setEnvironment(), 1.0 outside the palette. After a change the root's tree is
// laid out and painted again.
void setEnvironment(QWidget* root, double scale);
double environment(const QWidget* view);

} // namespace PaletteScale
