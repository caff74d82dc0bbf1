#pragma once

#include "palette/GrepResult.h"
#include "palette/HighlightedText.h"
#include "palette/PaletteRow.h"
#include "palette/PeekFadeIn.h"
#include "platform/Clock.h"

// A body line that holds the query: a header with the note's colour dot, its title and
// ":<line>", then the line with the match apart. While selected, the nearest non-blank line
// above and below stand around it as context, fading in.
class GrepResultRow : public PaletteRow {
    Q_OBJECT
public:
    GrepResultRow(const GrepResult& result, const QString& query, Clock& clock,
                  QWidget* parent = nullptr);

    const GrepResult& result() const { return m_result; }
    void setValues(const GrepResult& result, const QString& query);

    // The line as shown: its blanks removed from both ends, the query found again in it
    // (none when it only occurred across the trimmed edge).
    static QString shownLine(const GrepResult& result);
    static std::optional<HighlightedText> highlightedLine(const GrepResult& result,
                                                          const QString& query);
    // The context lines shown while selected.
    QStringList contextBefore() const;
    QStringList contextAfter() const;

    QString accessibleLabel() const override;

protected:
    double contentHeight() const override;
    QMarginsF padding() const override;
    void paintContent(QPainter& painter, const QRectF& content) override;
    void selectionChanged() override;

private:
    void updateContext();
    double headerHeight() const;
    double lineHeight() const;

    GrepResult m_result;
    QString m_query;
    QStringList m_before;
    QStringList m_after;
    PeekFadeIn m_fade;
};
