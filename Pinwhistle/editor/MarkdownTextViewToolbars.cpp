// The text view's floating format toolbars: which one a selection gets, where it goes and
// how it fades.
#include "editor/MarkdownTextView.h"

#include "editor/FencedBlockDetector.h"
#include "editor/MarkdownFormatToolbar.h"
#include "store/AppSettings.h"

#include <QScrollBar>

#include <algorithm>

namespace {

constexpr Clock::Milliseconds fadeInTime{150};
constexpr Clock::Milliseconds fadeOutTime{100};

// Null counts as not shown, because a toolbar pointer stays null until the first selection that
// needs it.
bool isShown(const FormatToolbarChrome* toolbar) {
    return toolbar && !toolbar->isHidden();
}

} // namespace

// A caret without a selection, or the setting turned off, fades out whichever toolbar is up.
// Otherwise one toolbar is presented, and presentToolbar fades out the other.
void MarkdownTextView::updateFormatToolbar() {
    const TextRange selection = selectedRange();
    if (AppSettings::boolDefaultingTrue(SettingsKey::showFormatToolbar) && selection.length > 0) {
        const std::vector<TextRange> blocks = FencedBlockDetector::blockRanges(m_text);
        const bool inCode = std::any_of(blocks.begin(), blocks.end(), [&](const TextRange& block) {
            // One shared character is enough to choose the code toolbar, even if the rest of the
            // selection is prose. A selection that merely touches a block's edge has an overlap of
            // 0 and gets the Markdown one.
            return block.intersectionLength(selection) > 0;
        });
        if (inCode)
            presentCodeToolbar(selection);
        else
            presentMarkdownToolbar(selection);
        return;
    }
    hideFormatToolbar();
}

// Shows `toolbar` for the selection, made on first use, after fading `other` out.
template<typename Toolbar>
void MarkdownTextView::presentToolbar(Toolbar*& toolbar, FormatToolbarChrome* other,
                                      TextRange selection) {
    if (isShown(other))
        fadeOutToolbar(other);
    if (!toolbar) {
        toolbar = new Toolbar(this, *m_clock, viewport()); // child of the viewport
        // Starting hidden sends the new toolbar through the fade-in branch of positionToolbar.
        toolbar->hide();
    }
    toolbar->noteColor = noteColorRef;
    toolbar->applyAppearance();
    positionToolbar(toolbar, selection);
}

void MarkdownTextView::presentMarkdownToolbar(TextRange selection) {
    presentToolbar(m_formatToolbar, m_codeToolbar, selection);
}

void MarkdownTextView::presentCodeToolbar(TextRange selection) {
    presentToolbar(m_codeToolbar, m_formatToolbar, selection);
}

void MarkdownTextView::positionToolbar(FormatToolbarChrome* toolbar, TextRange selection) {
    if (!toolbar)
        return;
    // These bounds are in content coordinates, so the scroll offset comes off only when the pill
    // is moved.
    const QRectF bounds = boundingRect(selection);
    const double w = toolbar->pillSize().width();
    const double h = toolbar->pillSize().height();
    const double centre = bounds.center().x();
    const double above = bounds.top() - h - 6;
    const double below = bounds.bottom() + 6;
    // A view narrower than the toolbar lets it overhang on the right.
    const double x = std::max(std::min(centre - w * 0.5, viewport()->width() - w - 4), 4.0);
    // For a pill 36 high and a selection top of 30, above is -12, so the pill goes 6 below the
    // selection.
    const double y = above >= 4 ? above : below;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    toolbar->movePillTo((QPointF(x, y) - scroll).toPoint());
    if (toolbar->isHidden()) {
        // Opacity drops to 0 before show(), or the toolbar would flash at its previous strength.
        toolbar->fadeTo(0, Clock::Milliseconds(0), QEasingCurve::Linear);
        toolbar->show();
        toolbar->raise();
        toolbar->fadeTo(1, fadeInTime, QEasingCurve::OutQuad);
    } else if (toolbar->isFadingOut()) {
        // Presented again while it fades out: it stays, back to full strength.
        toolbar->fadeTo(1, fadeInTime, QEasingCurve::OutQuad);
    }
    toolbar->update();
}

void MarkdownTextView::fadeOutToolbar(FormatToolbarChrome* toolbar) {
    // Repeated calls must not restart a running fade, which would put off the hide.
    if (!isShown(toolbar) || toolbar->isFadingOut())
        return;
    // Hiding is left to the callback, so a fading toolbar still counts as shown and can be brought
    // back.
    toolbar->fadeTo(0, fadeOutTime, QEasingCurve::InQuad, [toolbar] { toolbar->hide(); });
}

void MarkdownTextView::hideFormatToolbar() {
    fadeOutToolbar(m_formatToolbar);
    fadeOutToolbar(m_codeToolbar);
}

// Undoes the scroll subtraction of positionToolbar: a pill at y 40 with the view scrolled by 500
// gives y 540.
QRectF MarkdownTextView::toolbarRect(const FormatToolbarChrome& toolbar) const {
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(QPointF(toolbar.pillPosition()) + scroll, QSizeF(toolbar.pillSize()));
}
