#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The material behind a window's content. This desktop offers no blur of what lies behind a
// window, so the material is a fill of its grey (0.95 in the light appearance, 0.15 in the
// dark one), translucent only while the blur would be live: its state says active (or follows
// the window, and the window is active), the desktop's Reduce Transparency is off, and a
// compositor runs to blend translucent windows; otherwise it is opaque. Used by the note view
// and the command palette.
struct VisualEffectBlur {
    enum class Material { hudWindow, popover, menu, sidebar, windowBackground };
    enum class BlendingMode { behindWindow, withinWindow };
    enum class State { followsWindowActiveState, active, inactive };
    enum class Appearance { light, dark }; // "Aqua" and "dark Aqua"

    Material material = Material::hudWindow;
    BlendingMode blendingMode = BlendingMode::behindWindow;
    State state = State::followsWindowActiveState;
    // Clips the fill to a rounded rectangle of this radius (points).
    std::optional<double> cornerRadius;
    // Drawn in this appearance whatever the app's.
    std::optional<Appearance> appearance;

    // The alpha of the fill while translucent.
    static constexpr double translucentAlpha = 0.8;

    bool isDark() const;
    bool isTranslucent(bool windowIsActive) const;
    QColor fillColor(bool windowIsActive) const;
    void paint(QPainter& painter, const QRectF& rect, bool windowIsActive) const;

    // Whether a compositor runs: the window services' answer, which the app installs (none
    // installed: no compositor). Tests install their own; returns the query it replaces.
    using CompositorQuery = std::function<bool()>;
    static CompositorQuery setCompositorQuery(CompositorQuery query);
    static bool compositorRunning();
};

// The material as a background widget behind other content (the palette's panel): repaints
// when its value, the appearance or the desktop's Reduce Transparency change.
class VisualEffectBlurView : public QWidget {
public:
    explicit VisualEffectBlurView(VisualEffectBlur blur = {}, QWidget* parent = nullptr);

    const VisualEffectBlur& blur() const { return m_blur; }
    void setBlur(const VisualEffectBlur& blur);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VisualEffectBlur m_blur;
};
