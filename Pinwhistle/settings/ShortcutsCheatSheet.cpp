/*
 * Builds the cheat sheet as a fixed-size tree of widgets from the two columns of the catalogue.
 * The constructor makes a column for each list, a column makes its cards, and a card turns its
 * rows into widgets through rowView(), tightening a shortcut row that is followed by a hint.
 * Widgets are created without a parent and get one when their layout is installed on, or added to,
 * a parent widget. Colours of the card bodies, symbols and dividers are looked up while painting,
 * so a repaint uses the current palette.
 */
#include "settings/ShortcutsCheatSheet.h"

#include "platform/gui/AppPalette.h"
#include "platform/gui/SymbolIcon.h"
#include "settings/HotkeyHelper.h"
#include "settings/PreferencesView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded body of a card.
class CardBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset is half the 0.5 px pen, so the outline is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
        p.fillPath(shape, PreferencesStyle::primary(this, 0.05));
        p.setPen(QPen(PreferencesStyle::primary(this, 0.06), 0.5));
        p.drawPath(shape);
    }
};

// The card header's symbol, drawn in the secondary colour of the current palette.
class HeaderSymbol : public QWidget {
public:
    HeaderSymbol(const QString& symbol, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The pixmap is requested on each paint with the current colour and pixel ratio, so
        // nothing has to be refreshed when the theme or the screen scale changes.
        p.drawPixmap(0, 0,
                     SymbolIcon::pixmap(m_symbol, 10, PreferencesStyle::secondary(this),
                                        devicePixelRatioF()));
    }

private:
    QString m_symbol;
};

class Divider : public QWidget {
public:
    // One line of 1 px with 2 px of air above and below; paintEvent draws it at y = 2, so the two
    // must change together.
    Divider() { setFixedHeight(2 + 1 + 2); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 2, width(), 1), PreferencesStyle::primary(this, 0.1));
    }
};

// The object name is more than a label: shortcutCard() uses it to recognise a row whose bottom
// padding it may reduce. The stretch between the texts pushes the keys to the right edge.
QWidget* sRow(const QString& action, const QString& keys) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("shortcutRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(4);
    auto* name = new PrefText(action, 13, QFont::Normal, PrefText::Tone::primary);
    name->setObjectName(QStringLiteral("action"));
    auto* shortcut =
        new PrefText(HotkeyHelper::spaced(keys), 12, QFont::Medium, PrefText::Tone::secondary);
    shortcut->setObjectName(QStringLiteral("keys"));
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(shortcut);
    return row;
}

QWidget* sHint(const QString& hint) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("hintRow"));
    auto* layout = new QHBoxLayout(row);
    // The hint sits 3 px closer to the row it qualifies (that row gives up 3 of its padding).
    layout->setContentsMargins(0, 0, 0, 1);
    auto* label = new PrefText(hint, 10, QFont::Normal, PrefText::Tone::secondary);
    label->setObjectName(QStringLiteral("hint"));
    // Copied from the label so that its size and weight stay and only the slant changes.
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setTone(PrefText::Tone::secondary, 0.6);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(label);
    return row;
}

} // namespace

ShortcutsCheatSheet::ShortcutsCheatSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PinwhistleShortcuts"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    AppPalette::follow(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Ties the window to the layout's size hint: it cannot be resized by hand, and it follows the
    // content if that changes.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new PrefText(QStringLiteral("Keyboard Shortcuts"), 13, QFont::DemiBold,
                                 PrefText::Tone::primary);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(28);
    stack->addWidget(heading);

    auto* columns = new QWidget;
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(20, 10, 20, 20);
    row->setSpacing(0);
    // Centred in the sheet's least width, the columns 16 apart.
    row->addStretch(1);
    // The left column must be built first, because building a column also appends its cards to
    // m_cards. Top alignment lets the shorter column begin level with the longer one.
    row->addWidget(column(ShortcutCatalog::leftColumn()), 0, Qt::AlignTop);
    row->addSpacing(16);
    row->addWidget(column(ShortcutCatalog::rightColumn()), 0, Qt::AlignTop);
    row->addStretch(1);
    // The cards, the gap and the margins need 2 * 300 + 16 + 2 * 20 = 656, so the two outer
    // stretches share the remaining 24, 12 on each side.
    columns->setMinimumWidth(minimumSheetWidth);
    stack->addWidget(columns);
}

QWidget* ShortcutsCheatSheet::column(const std::vector<ShortcutCard>& cards) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const ShortcutCard& card : cards)
        layout->addWidget(shortcutCard(card));
    // Takes up spare height below the last card, so the cards are not pulled apart.
    layout->addStretch(1);
    return column;
}

// Returns the finished card and also records it in m_cards, so each call adds one entry. The
// header lies above the painted body, not inside it.
QWidget* ShortcutsCheatSheet::shortcutCard(const ShortcutCard& card) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("card"));
    widget->setFixedWidth(cardWidth);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 8);
    headerRow->setSpacing(5);
    headerRow->addWidget(new HeaderSymbol(card.icon));
    auto* title = new PrefText(card.title.toUpper(), 10, QFont::Bold, PrefText::Tone::secondary);
    title->setObjectName(QStringLiteral("cardTitle"));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    layout->addWidget(header);

    auto* body = new CardBody;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(0);
    QWidget* previous = nullptr;
    for (const ShortcutRow& row : card.rows) {
        QWidget* view = rowView(row);
        // Only the row directly above a hint gives up padding, going from 5 to 2 at the bottom. A
        // second hint in a row or a hint after a divider changes nothing. The name test also
        // protects the layout() calls, since a Divider has no layout.
        if (row.kind == ShortcutRow::Kind::hint && previous &&
            previous->objectName() == QLatin1String("shortcutRow")) {
            QMargins m = previous->layout()->contentsMargins();
            m.setBottom(m.bottom() - 3);
            previous->layout()->setContentsMargins(m);
        }
        rows->addWidget(view);
        previous = view;
    }
    layout->addWidget(body);
    m_cards << widget;
    return widget;
}

QWidget* ShortcutsCheatSheet::rowView(const ShortcutRow& row) {
    switch (row.kind) {
    case ShortcutRow::Kind::shortcut:
        return sRow(row.action, row.keys);
    case ShortcutRow::Kind::configurable:
        // The hotkey is read here, once, and becomes plain text; row.keys is passed along as the
        // text of the default binding.
        return sRow(row.action, HotkeyHelper::currentDisplay(row.keyKey, row.modKey, row.keys));
    case ShortcutRow::Kind::hint:
        return sHint(row.action);
    case ShortcutRow::Kind::divider:
        return new Divider;
    }
    // Reached only by a value outside the enum, so callers get a widget in that case too.
    return new Divider;
}
