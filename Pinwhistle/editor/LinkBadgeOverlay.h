#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QPainter;

// The hex colour swatch after a colour literal: a tinted block over the literal and the room
// the styling leaves after it, with the square colour cell at its right end.
struct ColorSwatchBlock {
    QRectF blockRect;
    QRectF cellRect;
    QColor color;
    QString hex; // the literal as written, "#" included
    bool operator==(const ColorSwatchBlock&) const = default;
};

// What the text view paints over its text: the selection, the current-line band, badges behind
// links and web addresses, code backgrounds with copy buttons, rules, quote bars, checkboxes
// and colour swatches. Plain geometry in the text view's document coordinates (the text
// container's coordinates plus the inset), filled by the view's geometry pass and read by its
// drawing, hover and clicks. The six badge lists are parallel; readers still guard each index.
struct LinkBadgeOverlay {
    struct CopyButton {
        QRectF rect;
        QString content; // the code between the fences
        bool operator==(const CopyButton&) const = default;
    };
    struct Checkbox {
        QRectF rect;
        bool checked = false;
        bool operator==(const Checkbox&) const = default;
    };

    std::optional<int> hoveredGroup;
    std::vector<QRectF> badgeRects;             // one per line fragment of a link or web address
    std::vector<std::optional<QUrl>> badgeURLs; // none when the target is no valid URL
    std::vector<int> badgeGroupIDs;             // shared by every fragment of one link
    std::vector<bool> badgeHasIcon;
    std::vector<bool> badgeIsEditing; // the caret is on the link's line
    std::vector<bool> badgeIsDirectory;
    std::vector<QRectF> codeRects; // fenced blocks, then inline code spans
    std::vector<QRectF> dividerRects;
    std::vector<QRectF> blockquoteBars;
    std::vector<CopyButton> codeCopyButtons;
    std::optional<QRectF> flashingCopyButton; // a copy button or swatch cell
    double flashProgress = 0;                 // 1 at the start of a flash, down to 0
    std::optional<QRectF> currentLineRect;
    std::vector<Checkbox> checkboxes;
    std::vector<ColorSwatchBlock> colorSwatches;
    std::optional<QRectF> hoveredSwatch; // the cell under the mouse
    std::vector<QRectF> selectionRects;
    QColor selectionColor = QColor::fromRgbF(1, 1, 1, 0.3f);
    QColor textColor = Qt::white; // the ink every element is drawn in, at various alphas
    QColor noteNSColor = QColor(255, 204, 0);

    // Empties the twelve geometry lists; hover, flash, band and selection stay.
    void clearGeometry();

    // Paints everything that meets `dirty` (document coordinates; the painter draws in them).
    // `iconSize` is the badge icons' size; `scale` the device pixel ratio.
    void draw(QPainter& painter, const QRectF& dirty, double iconSize, double scale) const;

    void drawColorSwatch(QPainter& painter, const ColorSwatchBlock& swatch, bool hovered,
                         double flash, double scale) const;
    void drawCheckerboard(QPainter& painter, const QRectF& rect) const;
    void drawCopyButton(QPainter& painter, const QRectF& rect, double flash) const;
    void drawCustomCheckbox(QPainter& painter, const QRectF& rect, bool checked) const;

    // The ink with its alpha replaced.
    QColor ink(double alpha) const;
};

// The symbol of a link badge: calendar items, web and other links, folders and documents.
namespace LinkBadgeIcon {
QString symbolName(const QUrl& url, bool isDirectory);
}
