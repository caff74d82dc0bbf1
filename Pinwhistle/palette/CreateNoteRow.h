#pragma once

#include "palette/PaletteRow.h"

// The offer to create a note titled with the query: Create “<query>” and a "↵" badge.
class CreateNoteRow : public PaletteRow {
    Q_OBJECT
public:
    explicit CreateNoteRow(const QString& query, QWidget* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);

    QString accessibleLabel() const override;

protected:
    double contentHeight() const override;
    QMarginsF padding() const override;
    void paintContent(QPainter& painter, const QRectF& content) override;

private:
    QString m_query;
};
