#pragma once

#include "palette/HighlightedText.h"
#include "palette/PaletteRow.h"
#include "palette/PeekFadeIn.h"
#include "platform/Clock.h"
#include "store/Note.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A note of the title matches or of the browse list. One line: the note's colour dot, its
// title (the query's match apart), an orange pin when pinned, and while not selected its first
// lines as one fading line; its creation date, as long ago, at the end. While selected, those
// first lines stand below the title as separate peek lines instead. Browse rows pass the three
// actions, which a context menu offers.
class NoteRow : public PaletteRow {
    Q_OBJECT
public:
    static constexpr int previewLength = 200;
    static constexpr int leadLines = 3;

    NoteRow(const Note& note, const std::optional<QString>& query, Clock& clock,
            QWidget* parent = nullptr);

    const Note& note() const { return m_note; }
    const std::optional<QString>& query() const { return m_query; }
    void setValues(const Note& note, const std::optional<QString>& query);

    // Context-menu actions; the menu offers only those set (none: no menu).
    std::function<void()> onOpen;
    std::function<void()> onRevealInFinder;
    std::function<void()> onDelete;

    // The row's lines: the lead lines of the body, and the inline preview made of them.
    const QStringList& lead() const { return m_lead; }
    QString inlinePreviewText() const { return m_preview; }
    // Whether peek lines are drawn now, and their fade.
    bool showsPeek() const;
    double peekOpacity() const { return m_fade.opacity(); }

    QString accessibleLabel() const override;

    // The one-line preview of a row: the lines joined by single spaces, blanks (Unicode
    // space separators and the tab) removed from both ends, cut to its first previewLength
    // characters (grapheme clusters) with no ellipsis.
    static QString inlinePreview(const QStringList& lines);

    // How long ago `date` was, as the row shows it: "just now" (also for the future),
    // "5 min ago", then by the calendar of `now`'s time zone "3h ago" (today), "yesterday",
    // and "2d ago", "1w ago", "4mo ago", "1y ago" (a month of 30 days, a year of 365).
    static QString friendlyDate(const QDateTime& date, const QDateTime& now);

    // The title with the query's first occurrence apart; none without a query or a match
    // (the row then shows the displayable title). The pieces are the stored title's, spaces
    // included.
    static std::optional<HighlightedText> highlightedTitle(const QString& title,
                                                           const std::optional<QString>& query);

protected:
    double contentHeight() const override;
    QMarginsF padding() const override;
    void paintContent(QPainter& painter, const QRectF& content) override;
    void selectionChanged() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double titleLineHeight() const;

    Note m_note;
    std::optional<QString> m_query;
    Clock& m_clock;
    QStringList m_lead;
    QString m_preview;
    PeekFadeIn m_fade;
};
