#include "palette/PaletteScale.h"

#include "store/AppSettings.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

#include <cmath>

namespace PaletteScale {

namespace {

constexpr const char* environmentProperty = "paletteScale";

size_t stepIndex(double scale) {
    if (!std::isfinite(scale) || scale <= 0)
        return 0;
    // The first step wins a tie.
    size_t best = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        if (std::fabs(steps[i] - scale) < std::fabs(steps[best] - scale))
            best = i;
    }
    return best;
}

} // namespace

double resolve(double stored) {
    return steps[stepIndex(stored)];
}

double current() {
    return resolve(AppSettings::paletteScale());
}

double stepped(double scale, int n) {
    if (n == 0)
        return steps[0];
    const long long index = std::clamp<long long>(static_cast<long long>(stepIndex(scale)) + n, 0,
                                                  static_cast<long long>(steps.size()) - 1);
    return steps[size_t(index)];
}

void setEnvironment(QWidget* root, double scale) {
    if (!root)
        return;
    root->setProperty(environmentProperty, scale);
    root->updateGeometry();
    root->update();
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->updateGeometry();
        child->update();
    }
}

double environment(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property(environmentProperty);
        if (value.isValid())
            return value.toDouble();
    }
    return 1.0;
}

} // namespace PaletteScale
