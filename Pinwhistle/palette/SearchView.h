#pragma once

#include "platform/Clock.h"
#include "store/Note.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class KeyboardShortcutGlyph;
class PaletteGripDots;
class PaletteList;
class QLabel;
class SearchState;
class SearchTextField;
class TitlebarSlot;
class WindowDragHandle;

// The palette's root view, the whole content of its panel, drawn over the model. From the top:
// the field band (44 points at both size steps: the grip slot with its dots and drag handle,
// the query field, the note count in browse mode and the clear or exit button), then, when
// there is anything to list, a divider, the list area (as tall as its content up to 320 × s,
// scrolling beyond), a divider and the footer of key hints. It reports the height it needs
// through the model's onDesiredHeight, hands every key and click back to the model, lays its
// content out at the size step of the setting "paletteScale" (which its children read through
// PaletteScale::environment) and announces a newly selected row to screen readers.
class SearchView : public QWidget {
    Q_OBJECT
public:
    static constexpr double bandHeight = 44;
    static constexpr double listMaximum = 320;
    static constexpr double fieldHeight = 22;

    SearchView(SearchState& state, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~SearchView() override;

    // ---- Derived values, as drawn now ----
    double scale() const { return m_scale; }
    bool showEmptyVault() const;
    bool showList() const;
    // min(320 × s, the measured content); 320 before the first measurement.
    double listAreaHeight() const;
    double listContentHeight() const { return m_listContentHeight; }
    // Band, and when the list shows the two dividers, the list area and the footer.
    double desiredHeight() const;
    double footerHeight() const;

    // ---- Parts, for the window, the harness and tests ----
    SearchTextField* field() const { return m_field; }
    PaletteList* list() const { return m_list; }
    TitlebarSlot* gripSlot() const { return m_gripSlot; }
    PaletteGripDots* gripDots() const { return m_gripDots; }
    WindowDragHandle* dragHandle() const { return m_dragHandle; }
    TitlebarSlot* clearButton() const { return m_clearButton; }
    QLabel* browseCount() const { return m_browseCount; }
    QWidget* footer() const { return m_footer; }
    QColor bandInk() const { return m_bandInk; }
    // The object whose accessible name carries each announcement, and the last one made.
    QObject* announcer() const { return m_announcer; }
    const QString& lastAnnouncement() const { return m_lastAnnouncement; }
    int announcements() const { return m_announcements; }

    // Whether a screen reader listens (QAccessible::isActive() by default); returns the query
    // it replaces. Qt has no accessibility bridge on the offscreen platform, so tests set it.
    using ScreenReaderQuery = std::function<bool()>;
    static ScreenReaderQuery setScreenReaderQuery(ScreenReaderQuery query);

    // ---- Pure helpers ----

    // The spoken label of a note row: "Blue note, Groceries, pinned" (the colour's name with
    // a capital, the displayable title, and "pinned" only for a pinned note).
    static QString label(const Note& note);
    // The selected row's identity ("cmd:<id>", "title:<file>", "grep:<UUID>", "create",
    // "note:<file>"), "none" in browse mode outside the list.
    static QString selectedRowID(const SearchState& state);
    // What a screen reader says for the selected row; none outside the rows.
    static std::optional<QString> selectedRowLabel(const SearchState& state);
    // The 36-character upper-case form of a UUID.
    static QString uuidText(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBand();
    void buildFooter();
    // Brings everything in step with the model and the settings, then reports the height.
    void refresh();
    // The height goes to the model once the current event is over, as a layout pass would.
    void reportHeight(bool always);
    void announceSelection();
    void clearOrExit();

    SearchState& m_state;
    Clock& m_clock;
    double m_scale = 1.0;
    QColor m_bandInk;
    double m_listContentHeight = listMaximum;
    std::optional<double> m_reported;
    bool m_reportPending = false;
    bool m_reportAlways = false;
    bool m_footerBrowse = false;
    double m_footerScale = 0;

    QWidget* m_band = nullptr;
    TitlebarSlot* m_gripSlot = nullptr;
    PaletteGripDots* m_gripDots = nullptr;
    WindowDragHandle* m_dragHandle = nullptr;
    SearchTextField* m_field = nullptr;
    QLabel* m_browseCount = nullptr;
    QWidget* m_browseCountSpace = nullptr;
    TitlebarSlot* m_clearButton = nullptr;
    QLabel* m_clearGlyph = nullptr;
    QWidget* m_topDivider = nullptr;
    PaletteList* m_list = nullptr;
    QWidget* m_bottomDivider = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_announcer = nullptr;
    QString m_lastAnnouncement;
    int m_announcements = 0;
};
