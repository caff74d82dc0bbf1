#pragma once

#include "platform/Clock.h"
#include "settings/OnboardingEffects.h"

#include <QGraphicsEffect>
#include <QImage>

#include <memory>

class QWidget;

// Draws a widget as its entrance says at the clock's time: faded and lowered until it has come
// in, from the moment the widget is first shown. It can also draw a picture behind the widget
// that reaches past its edges (a glow, a shadow), coming in with it.
class EntranceEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    // Puts a new effect on `widget`, owned by it.
    static EntranceEffect* attach(QWidget* widget, Entrance::Kind kind, Clock& clock,
                                  bool reduceMotion);

    // `backdrop` (with its device pixel ratio) drawn with its top-left corner at `origin` in
    // the widget's coordinates.
    void setBackdrop(const QImage& backdrop, const QPointF& origin);

    // The state now; before the widget first showed, hidden.
    Entrance::State state() const;
    bool isSettled() const;
    void setReduceMotion(bool reduce);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EntranceEffect(QWidget* widget, Entrance::Kind kind, Clock& clock, bool reduceMotion);
    void begin();
    void tick();

    QWidget* m_widget;
    Entrance::Kind m_kind;
    Clock& m_clock;
    bool m_reduceMotion;
    bool m_begun = false;
    double m_shownAt = 0;
    QImage m_backdrop;
    QPointF m_backdropOrigin;
    std::unique_ptr<Clock::Timer> m_timer;
};
