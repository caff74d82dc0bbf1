#include "noteview/FontWeight.h"
#include "noteview/NotePopovers.h"
#include "noteview/StickyNoteView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int swatchSize = 22;
constexpr int swatchSpacing = 6;
// The accent ring: 4 points out from the swatch, 2 wide, so it reaches 5 points beyond it.
constexpr double ringGrowth = 4;
constexpr double ringWidth = 2;
constexpr int ringReach = 5;
constexpr int labelWidth = 55;
constexpr int valueWidth = 36;
// Slider steps of 5 %: step k is the intensity k / 20.
constexpr int minimumStep = 3;
constexpr int maximumStep = 20;

QColor noteColor(NoteColor color) {
    const SRGBColor c = color.paletteColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// One colour: a 22-point circle of it with a faint border of the primary colour inside.
class ColorSwatch : public QAbstractButton {
public:
    ColorSwatch(NoteColor color, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(color) {
        setFixedSize(swatchSize, swatchSize);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(color.rawValue() + QStringLiteral(" color"));
    }

    NoteColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(noteColor(m_color));
        painter.drawEllipse(circle);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.15f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= swatchSize / 2.0;
    }

private:
    NoteColor m_color;
};

// The swatches in colour order, and the accent ring around the note's current colour, drawn
// beneath them in the room left around the row.
class SwatchRow : public QWidget {
public:
    SwatchRow(NoteViewModel& viewModel, QWidget* parent)
        : QWidget(parent)
        , m_viewModel(&viewModel) {
        auto* row = new QHBoxLayout(this); // owned by this widget
        row->setContentsMargins(ringReach, ringReach, ringReach, ringReach);
        row->setSpacing(swatchSpacing);
        for (NoteColor color : NoteColor::allCases()) {
            auto* swatch = new ColorSwatch(color, this);
            row->addWidget(swatch);
            m_swatches.push_back(swatch);
        }
        connect(&viewModel, &NoteViewModel::colorChanged, this, [this] { update(); });
    }

    const std::vector<ColorSwatch*>& swatches() const { return m_swatches; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_viewModel)
            return;
        for (const ColorSwatch* swatch : m_swatches) {
            if (swatch->color() != m_viewModel->color())
                continue;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette().color(QPalette::Highlight), ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(swatch->geometry())
                                    .adjusted(-ringGrowth, -ringGrowth, ringGrowth, ringGrowth));
        }
    }

private:
    QPointer<NoteViewModel> m_viewModel;
    std::vector<ColorSwatch*> m_swatches;
};

int stepFor(double opacity) {
    if (!std::isfinite(opacity))
        return maximumStep;
    return std::clamp(int(std::lround(opacity * 20)), minimumStep, maximumStep);
}

QString percentText(double opacity) {
    return QString::number(std::lround(opacity * 100)) + u'%';
}

} // namespace

namespace NotePopovers {

std::unique_ptr<QWidget> colorPicker(StickyNoteView& view) {
    auto root = std::make_unique<QWidget>();
    root->setObjectName(QStringLiteral("colorPopover"));
    // 300 points across, as much side padding as the colour row leaves: its label and eight
    // swatches take 281 points, and the ring reaches 5 points past the last one.
    constexpr int width = 300;
    constexpr int rowWidth = labelWidth + 8 + 8 * swatchSize + 7 * swatchSpacing;
    constexpr int leading = (width - rowWidth + 1) / 2;
    constexpr int trailing = width - rowWidth - leading;
    root->setFixedWidth(width);
    auto* layout = new QVBoxLayout(root.get()); // owned by the root
    // The swatch row carries the ring's room above and below it.
    layout->setContentsMargins(leading, 14 - ringReach, trailing - ringReach, 14);
    layout->setSpacing(14 - ringReach);
    NoteViewModel& vm = view.viewModel();
    QPointer<StickyNoteView> v(&view);

    auto* colors = new QHBoxLayout(); // owned by the column
    colors->setContentsMargins(0, 0, 0, 0);
    colors->setSpacing(8 - ringReach);
    QLabel* colorLabel = label(QStringLiteral("Color"), 12, QFont::Medium, root.get(), true);
    colorLabel->setFixedWidth(labelWidth);
    colors->addWidget(colorLabel);
    auto* swatches = new SwatchRow(vm, root.get());
    for (ColorSwatch* swatch : swatches->swatches()) {
        QObject::connect(swatch, &QAbstractButton::clicked, swatch, [v, color = swatch->color()] {
            if (!v)
                return;
            NoteViewModel& model = v->viewModel();
            model.setColor(color);
            if (v->callbacks().onSave)
                v->callbacks().onSave(model.snapshot());
        });
    }
    colors->addWidget(swatches);
    colors->addStretch();
    layout->addLayout(colors);

    auto* intensity = new QHBoxLayout(); // owned by the column
    intensity->setContentsMargins(0, 0, ringReach, 0);
    intensity->setSpacing(8);
    QLabel* intensityLabel =
        label(QStringLiteral("Intensity"), 12, QFont::Medium, root.get(), true);
    intensityLabel->setFixedWidth(labelWidth);
    intensity->addWidget(intensityLabel);
    auto* slider = new QSlider(Qt::Horizontal, root.get());
    slider->setRange(minimumStep, maximumStep);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(stepFor(vm.opacity()));
    slider->setAccessibleName(QStringLiteral("Intensity"));
    intensity->addWidget(slider, 1);
    auto* value = new QLabel(percentText(vm.opacity()), root.get());
    value->setObjectName(QStringLiteral("intensityValue"));
    value->setTextFormat(Qt::PlainText);
    value->setFont(monospacedSystemFont(12, QFont::Medium));
    value->setFixedWidth(valueWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    intensity->addWidget(value);
    layout->addLayout(intensity);

    // The slider writes the intensity, and only a real change restarts the save; the view
    // model's changes from elsewhere move the slider without writing anything back.
    QObject::connect(slider, &QSlider::valueChanged, slider, [v](int step) {
        if (!v)
            return;
        NoteViewModel& model = v->viewModel();
        const double opacity = step / 20.0;
        if (model.opacity() == opacity)
            return;
        model.setOpacity(opacity);
        v->scheduleDebouncedSave();
    });
    QObject::connect(&vm, &NoteViewModel::opacityChanged, value, [v, slider, value] {
        if (!v)
            return;
        const double opacity = v->viewModel().opacity();
        value->setText(percentText(opacity));
        const QSignalBlocker quiet(slider);
        slider->setValue(stepFor(opacity));
    });
    return root;
}

} // namespace NotePopovers
