#include "palette/PaletteScale.h"

#include "store/AppSettings.h"

#include <QHash>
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

namespace {

// The roots and their scales. A property lookup by name walks the class's own properties
// first; every row asks on every layout pass, so the roots are kept apart.
QHash<const QWidget*, double>& roots() {
    static QHash<const QWidget*, double> all;
    return all;
}

} // namespace

void setEnvironment(QWidget* root, double scale) {
    if (!root)
        return;
    if (!roots().contains(root))
        QObject::connect(root, &QObject::destroyed, [root] { roots().remove(root); });
    roots().insert(root, scale);
    root->setProperty(environmentProperty, scale);
    root->updateGeometry();
    root->update();
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->updateGeometry();
        child->update();
    }
}

double environment(const QWidget* view) {
    const QHash<const QWidget*, double>& all = roots();
    if (all.isEmpty())
        return 1.0;
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (const auto found = all.constFind(w); found != all.cend())
            return *found;
    }
    return 1.0;
}

} // namespace PaletteScale
