/*
 * Builds two placeholder views from labels and layouts, entirely in their constructors. Free
 * functions make the styled labels, columns and rows, while pendingICloud chooses which of them
 * appear. Count and scale are read once, so showing other values takes a new view; after
 * construction just the caption of NoResultsView changes, on each show event. The texts are read
 * back from the child labels rather than kept in a second list.
 */
#include "palette/EmptyStates.h"

#include "palette/KeyboardShortcutGlyph.h"
#include "palette/PaletteInk.h"
#include "palette/PaletteScale.h"
#include "palette/PaletteStyle.h"
#include "palette/PixelGhost.h"
#include "platform/gui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    // QLabel draws plain text in the WindowText role, so the colour is set there, on the label's
    // own palette.
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QFont captionFont(double s) {
    QFont font = PaletteStyle::monospacedFont(12 * s, QFont::DemiBold);
    // The spacing is absolute and does not follow the font size, so it is scaled by hand.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2 * s);
    return font;
}

QLabel* symbol(const QString& name, double size, const QColor& tint, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Rendered for the parent's pixel ratio so that it stays sharp on dense screens. The parent is
    // dereferenced here and must not be null.
    l->setPixmap(SymbolIcon::pixmap(name, size, tint, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QVBoxLayout* column(QWidget* owner, double spacing, double s) {
    auto* layout = new QVBoxLayout(owner);
    // Layouts take whole numbers: a spacing of 12 at scale 1.2 is 14.4 and becomes 14.
    layout->setSpacing(int(std::lround(spacing)));
    layout->setContentsMargins(0, int(std::lround(32 * s)), 0, int(std::lround(32 * s)));
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return layout;
}

QWidget* row(QWidget* parent, double spacing, const QList<QWidget*>& items) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(spacing)));
    // With a stretch at each end, the items stay together as a group in the middle.
    layout->addStretch();
    for (QWidget* item : items) {
        // The line takes over ownership, so callers may create the items with another parent
        // first.
        item->setParent(line);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    return line;
}

// The wordings bring their own leading space. With " note still downloading from iCloud…" and its
// plural, 1 gives "1 note still…" and 3 gives "3 notes still…".
QString count(int n, const QString& one, const QString& many) {
    return QString::number(n) + (n == 1 ? one : many);
}

QStringList labelTexts(const QWidget* view) {
    QStringList texts;
    for (const QLabel* l : view->findChildren<QLabel*>()) {
        // Labels made by symbol() carry a pixmap and no text, so they are left out.
        if (!l->text().isEmpty())
            texts << l->text();
    }
    return texts;
}

} // namespace

EmptyVaultView::EmptyVaultView(int pendingICloud, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_pendingICloud(pendingICloud) {
    const double s = PaletteScale::environment(parent);
    const QColor meta = PaletteInk::meta(palette());
    // A negative count is treated like zero. A widget holds one top-level layout, so each case
    // makes its own column, and this one returns before the second is created.
    if (pendingICloud <= 0) {
        QVBoxLayout* layout = column(this, 12 * s, s);
        layout->addWidget(new PixelGhost(48, clock, this), 0, Qt::AlignHCenter);
        layout->addWidget(label(QStringLiteral("NO NOTES YET"), captionFont(s), meta, this));
        // The two hint lines sit in a widget of their own to be 6 apart, while the column keeps
        // its items 12 apart.
        auto* hint = new QWidget(this);
        auto* hintLayout = new QVBoxLayout(hint);
        hintLayout->setContentsMargins(0, 0, 0, 0);
        hintLayout->setSpacing(int(std::lround(6 * s)));
        hintLayout->addWidget(label(QStringLiteral("Type a title to create your first note"),
                                    PaletteStyle::font(11 * s), meta, hint));
        hintLayout->addWidget(row(
            hint, 5 * s,
            {new KeyboardShortcutGlyph(QStringLiteral("⌘N"), 11, QFont::Medium, meta, 1.0, this),
             label(QStringLiteral("new note from anywhere"), PaletteStyle::font(11 * s), meta,
                   this)}));
        layout->addWidget(hint);
        return;
    }
    QVBoxLayout* layout = column(this, 8 * s, s);
    layout->addWidget(symbol(QStringLiteral("icloud.and.arrow.down"), 28 * s,
                             PaletteStyle::secondary(palette(), 0.5), this));
    layout->addWidget(label(QStringLiteral("Downloading from iCloud…"),
                            PaletteStyle::font(13 * s, QFont::Medium), meta, this));
    layout->addWidget(label(count(pendingICloud, QStringLiteral(" note is on their way"),
                                  QStringLiteral(" notes are on their way")),
                            PaletteStyle::font(11 * s), meta, this));
}

QStringList EmptyVaultView::texts() const {
    return labelTexts(this);
}

const QStringList& NoResultsView::quips() {
    static const QStringList all{
        QStringLiteral("NO NOTES FOUND"), QStringLiteral("GHOST TOWN"),
        QStringLiteral("NOTHING HERE"),   QStringLiteral("NO MATCHES"),
        QStringLiteral("OUT OF NOTES"),   QStringLiteral("GAME OVER"),
    };
    return all;
}

NoResultsView::NoResultsView(int pendingICloud, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_pendingICloud(pendingICloud) {
    const double s = PaletteScale::environment(parent);
    const QColor meta = PaletteInk::meta(palette());
    QVBoxLayout* layout = column(this, 12 * s, s);
    layout->addWidget(new PixelGhost(48, clock, this), 0, Qt::AlignHCenter);
    // Gives caption() a valid text before the view is first shown; showEvent then replaces it.
    m_caption = label(quips().first(), captionFont(s), meta, this);
    layout->addWidget(m_caption);
    // With nothing pending, no row is added, so the column reserves no space for it.
    if (pendingICloud >= 1) {
        layout->addWidget(
            row(this, 5 * s,
                {symbol(QStringLiteral("icloud.and.arrow.down"), 10 * s, meta, this),
                 label(count(pendingICloud, QStringLiteral(" note still downloading from iCloud…"),
                             QStringLiteral(" notes still downloading from iCloud…")),
                       PaletteStyle::font(10 * s), meta, this)}));
    }
}

QString NoResultsView::caption() const {
    return m_caption->text();
}

QStringList NoResultsView::texts() const {
    return labelTexts(this);
}

void NoResultsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // bounded(6) yields 0 to 5, so the index stays within the list. A draw may repeat the caption
    // shown before.
    m_caption->setText(quips()[QRandomGenerator::global()->bounded(int(quips().size()))]);
}
