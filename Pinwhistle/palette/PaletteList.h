#pragma once

#include "noteview/Animation.h"
#include "platform/Clock.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PaletteRow;
class SearchState;

// The palette's list area: one scrolling column that holds, by the model's mode, the unified
// result list (commands, "Notes" title matches, "Content" body lines, or the create row
// alone), the browse list (or its no-results and empty-vault states), or the empty-vault view.
// Row identities: "cmd:<id>", "title:<file>", "grep:<UUID>", "create", "note:<file>".
//
// The list follows the model: after every change it builds what is to be shown, keeping the
// widgets of entries that stay (a row keeps its hover state), marks the selected row, and
// reports its content's height. Hovering a row selects it unless the model suppresses hover;
// a click selects it and acts (title and browse rows open the note, the others submit). Each
// keyboard move of the selection scrolls the selected row to the middle, animated over 0.1 s.
class PaletteList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double scrollDuration = 0.1;

    enum class Content { unified, browse, emptyVault };

    PaletteList(SearchState& state, Clock& clock, QWidget* parent = nullptr);
    ~PaletteList() override;

    void setContent(Content content);
    Content content() const { return m_content; }
    // Builds the entries anew from the model (and the scale, for a changed step), now or, for
    // the many changes of one refresh, once at the end of the current event.
    void rebuild();
    void scheduleRebuild();
    bool isRebuildPending() const { return m_rebuildPending; }

    // The content's height as laid out.
    double contentHeight() const { return m_contentHeight; }
    // The identities of the entries shown, top to bottom: row ids, and "header:<title>",
    // "divider", "hint:truncated", "hint:icloud", "noResults", "emptyVault".
    QStringList entryIds() const;
    QWidget* entry(const QString& id) const;
    PaletteRow* row(const QString& rowID) const;
    bool isScrolling() const;

signals:
    void contentHeightChanged(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QString id;
        QPointer<QWidget> widget;
    };
    // Takes the widget of an entry kept from the last build, or makes one.
    QWidget* take(const QString& id, const std::function<QWidget*()>& make);
    void buildUnified();
    void buildBrowse();
    void addRow(PaletteRow* row, int index);
    void addDivider();
    void addHeader(const QString& title, const QString& icon, int count);
    void addTruncationHint(qsizetype count);
    void addICloudHint(int pending);
    void applySelection();
    void relayout();
    void scrollToSelection();

    SearchState& m_state;
    Clock& m_clock;
    Content m_content = Content::unified;
    QWidget* m_column; // the scrolled widget
    std::vector<Entry> m_entries;
    QHash<QString, QPointer<QWidget>> m_previous;
    int m_dividers = 0;
    QHash<QString, int> m_rowIndex; // row id -> index in the model's row space
    double m_contentHeight = 0;
    bool m_rebuildPending = false;
    AnimatedValue m_scroll;
    std::unique_ptr<Clock::Timer> m_scrollTimer;
};
