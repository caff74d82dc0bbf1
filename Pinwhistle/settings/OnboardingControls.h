#pragma once

#include "settings/FocusRingButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

// The onboarding steps' controls, drawn in the window's own look: colours follow the
// appearance the steps are given (the window's backdrop is light or dark with it).
namespace OnboardingLook {

// The accent is the palette's highlight.
QColor accent();
QColor primary(bool dark);
QColor secondary(bool dark);
// The green of the granted badge.
QColor green(bool dark);

} // namespace OnboardingLook

// A filled, rounded push button in the accent colour with a white title: the step's main
// action ("Open System Settings", "Continue", "Let's Go").
class ProminentButton final : public FocusRingButton {
public:
    explicit ProminentButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The welcome step's "Click!": a white title on an accent capsule.
class CapsuleButton final : public FocusRingButton {
public:
    explicit CapsuleButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button that is only its text ("Skip for now").
class PlainTextButton final : public FocusRingButton {
public:
    PlainTextButton(const QString& title, const QFont& font, QColor color,
                    QWidget* parent = nullptr);
    void setColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The notes-folder step's folder: the symbol, the folder's name over its whole path (cut in
// the middle when too long) and "Change", on a faint rounded plate.
class FolderButton final : public FocusRingButton {
public:
    explicit FolderButton(QWidget* parent = nullptr);
    void setPath(const QString& path);
    void setDark(bool dark);
    QString path() const { return m_path; }
    QString name() const;
    // The path as the button shows it in its width.
    QString shownPath() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF pathRect() const;
    QString m_path;
    bool m_dark = false;
};

// The room of a step's 76-point icon; the step says how to paint it.
class StepIconView final : public QWidget {
public:
    explicit StepIconView(std::function<void(QPainter&, const QRectF&)> paint,
                          QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

// "Permission granted!" with a check mark, in green on a capsule.
class GrantedBadge final : public QWidget {
public:
    explicit GrantedBadge(QWidget* parent = nullptr);
    void setDark(bool dark);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
};
