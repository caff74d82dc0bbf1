/*
 * Drives the live palette from environment switches and judges how its window behaves: its peak
 * height under rapid typing, its settled height after reopening, and whether its list scrolls
 * along with the selection. Each run function sets up the palette, starts timers and returns; the
 * work then happens in timer callbacks on the event loop. The callbacks hold the controller by
 * reference, so it must outlive the loop. State shared between ticks sits in a shared_ptr captured
 * by the callback. Every run ends in finish, whose status is 0 for a pass and nonzero otherwise.
 */
#include "palette/PaletteStress.h"

#include "palette/PaletteFrame.h"
#include "palette/SearchPanel.h"
#include "palette/SearchView.h"
#include "palette/SearchWindowController.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

namespace PaletteStress {

namespace {

// Only the exact value 1 switches a flag on; "true", "yes" or an unset variable all count as off.
bool flag(const char* name) {
    return qgetenv(name) == "1";
}

void log(const QString& message, const char* category) {
    DiagnosticLog::shared().append(message, QString::fromLatin1(category));
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Drops the fraction instead of rounding, so 483.9 is logged as 483.
QString number(double value) {
    return QString::number(static_cast<long long>(value));
}

QString listText(const std::vector<int>& values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return QChar(u'[') + parts.join(QStringLiteral(", ")) + QChar(u']');
}

QString rectText(const QRect& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Only asks the event loop to stop and then returns, so a caller with code after it must return by
// itself.
void finish(int status) {
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

// One cycle types a word letter by letter and deletes it again, ending on an empty query, so the
// list is pushed to grow and shrink.
const std::array<const char*, 8> cycleQueries{"n", "no", "not", "note", "not", "no", "n", ""};

// A timer that lives until the process ends (the runs end it).
Clock::Timer& keepTimer(std::function<void()> action, bool repeating) {
    // The vector owns the timers through pointers, so a returned reference stays valid when later
    // additions make the vector reallocate.
    static std::vector<std::unique_ptr<Clock::Timer>> timers;
    timers.push_back(Clock::system().makeTimer(std::move(action), repeating));
    return *timers.back();
}

void later(double seconds, std::function<void()> action) {
    Clock::system().singleShot(qApp, Clock::Milliseconds(qint64(seconds * 1000)),
                               std::move(action));
}

} // namespace

bool isEnabled() {
    return flag("PINWHISTLE_PALETTE_STRESS");
}

bool isBrowseProbe() {
    return flag("PINWHISTLE_BROWSE_PROBE");
}

bool isScrollProbe() {
    return flag("PINWHISTLE_SCROLL_PROBE");
}

// Has no effect unless the stress run is enabled too, so the variable left set by itself changes
// nothing.
bool bypassClamp() {
    return isEnabled() && flag("PINWHISTLE_PALETTE_NO_CLAMP");
}

// Reads the cycle count, falling back to 40 for anything but a whole number: "12" gives 12, "+7"
// gives 7, "-3" gives 0, while "12x", a lone "-" and a number too large for 64 bits give 40.
std::int64_t cyclesFrom(const QByteArray& value, bool present) {
    constexpr std::int64_t fallback = 40;
    if (!present || value.isEmpty())
        return fallback;
    const char* begin = value.constData();
    const char* end = begin + value.size();
    // An optional sign, then digits only.
    const char* digits = (*begin == '+' || *begin == '-') ? begin + 1 : begin;
    if (digits == end)
        return fallback;
    std::int64_t parsed = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is skipped by starting at the
    // digits.
    const auto [stop, error] = std::from_chars(*begin == '+' ? digits : begin, end, parsed);
    // Parsing stops quietly at the first character that is no digit, so the end must be compared
    // to reject trailing text.
    if (error != std::errc() || stop != end)
        return fallback;
    return std::max<std::int64_t>(parsed, 0);
}

std::int64_t cycles() {
    return cyclesFrom(qgetenv("PINWHISTLE_PALETTE_STRESS_CYCLES"),
                      qEnvironmentVariableIsSet("PINWHISTLE_PALETTE_STRESS_CYCLES"));
}

// Wraps around the eight queries, so step 3 gives "note" and step 9 gives "no" again. The step
// must not be negative, as the remainder would then index outside the array.
QString query(std::int64_t step) {
    return QString::fromLatin1(cycleQueries[size_t(step % std::int64_t(cycleQueries.size()))]);
}

// Types one query every 12 ms and tracks the tallest panel seen. The default 40 cycles make 320
// queries, nominally a little under four seconds. With 0 cycles the first tick goes straight to
// the verdict.
void run(SearchWindowController& controller) {
    const std::int64_t c = cycles();
    log(QStringLiteral("palette stress: %1 cycles").arg(c), "stress");
    controller.show(true);
    // The queries are made as they are typed: a huge count of cycles needs no list.
    struct Run {
        std::int64_t cyclesLeft;
        std::int64_t step = 0;
        double largest = 0;
        Clock::Timer* timer = nullptr;
    };
    // The callback needs the timer to stop it, yet the timer is made from the callback; the
    // pointer is filled in afterwards, before start lets the first tick run.
    auto state = std::make_shared<Run>(Run{c});
    state->timer = &keepTimer(
        [&controller, state] {
            SearchPanel* panel = controller.stressWindow();
            // Measured before the next query is set, so each tick sees the effect of the previous
            // one, and the final tick still covers the last query.
            if (panel)
                state->largest = std::max(state->largest, double(panel->height()));
            if (state->cyclesLeft == 0) {
                state->timer->stop();
                if (panel) {
                    QWidget* focus = QApplication::focusWidget();
                    const bool inPanel = focus && focus->window() == panel;
                    log(QStringLiteral("palette stress: firstResponder = ") +
                            (inPanel ? QString::fromLatin1(focus->metaObject()->className())
                                     : QStringLiteral("nil")) +
                            QStringLiteral(", key = ") + boolText(panel->isActiveWindow()),
                        "stress");
                }
                const double cap = PaletteGeometry::maximumHeight(PaletteFrame::scale());
                // The half point of slack absorbs a fractional cap: with a cap of 517.5, a height
                // of 518 still passes and 519 does not.
                const bool runaway = state->largest > cap + 0.5;
                const QString verdict =
                    runaway ? QStringLiteral("RUNAWAY") : QStringLiteral("clean");
                log(QStringLiteral("palette stress: done, max panel height ") +
                        number(state->largest) + QStringLiteral("pt (cap ") + number(cap) +
                        QStringLiteral("pt) → ") + verdict,
                    "stress");
                finish(runaway ? 2 : 0);
                return;
            }
            controller.stressState().setSearchText(query(state->step));
            // A cycle is counted only once all its queries have been typed, so the run always
            // stops after the empty one.
            if (++state->step == std::int64_t(cycleQueries.size())) {
                state->step = 0;
                --state->cyclesLeft;
            }
        },
        true);
    state->timer->start(Clock::Milliseconds(12));
}

// Opens the palette in browse mode, hides it after 1.2 s and opens it again 0.5 s later, while a
// timer samples its size throughout. The verdict rests on the height at the end, after the second
// opening.
void runBrowseProbe(SearchWindowController& controller) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // Read before the palette is first shown, so the log has the stored height as it was ahead of
    // the run.
    const QVariant stored = AppSettings::value(SearchWindowController::paletteIdleHeightKey);
    log(QStringLiteral("browse probe: idle height on disk = ") +
            (stored.isValid() ? stored.toString() : QStringLiteral("nil")),
        "probe");
    controller.show(false);
    controller.stressState().enterBrowseMode();
    later(1.2, [&controller] {
        controller.hide(false);
        later(0.5, [&controller] {
            log(QStringLiteral("browse probe: SECOND open"), "probe");
            controller.show(false);
            controller.stressState().enterBrowseMode();
        });
    });
    struct Samples {
        std::vector<int> heights;
        std::vector<int> widths;
        Clock::Timer* timer = nullptr;
    };
    auto samples = std::make_shared<Samples>();
    samples->timer = &keepTimer(
        [&controller, samples] {
            SearchPanel* panel = controller.stressWindow();
            // A tick without a window records -1, which keeps one entry per tick in both lists and
            // counts as too short if it falls among the last samples.
            samples->heights.push_back(panel ? panel->height() : -1);
            samples->widths.push_back(panel ? panel->width() : -1);
            // 900 samples at 4 ms span nominally 3.6 s, well past the second opening at about 1.7
            // s.
            if (samples->heights.size() < 900)
                return;
            samples->timer->stop();
            log(QStringLiteral("browse probe: heights ") + listText(samples->heights), "probe");
            log(QStringLiteral("browse probe: WIDTH %1pt").arg(samples->widths.back()), "probe");
            if (panel) {
                const QList<QWidget*> children =
                    panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                log(QStringLiteral("browse probe: contentView ") + rectText(panel->rect()) +
                        QStringLiteral(" hosting ") +
                        (children.isEmpty() ? QStringLiteral("<brak>")
                                            : rectText(children.first()->geometry())),
                    "probe");
            }
            const size_t n = samples->heights.size();
            bool ok = true;
            // Looks at the last five samples, indices 895 to 899 here, and wants each above 200,
            // so a single tall frame is not taken for a settled window.
            for (size_t i = n >= 5 ? n - 5 : 0; i < n; ++i)
                ok = ok && samples->heights[i] > 200;
            log(QStringLiteral("browse probe: settled at %1pt → ").arg(samples->heights.back()) +
                    (ok ? QStringLiteral("OK") : QStringLiteral("TOO SHORT")),
                "probe");
            finish(ok ? 0 : 3);
        },
        true);
    samples->timer->start(Clock::Milliseconds(4));
}

namespace {

// Writes to standard output as well as the log, so whoever started the process can read the
// results directly.
void probeLine(const QString& message) {
    const QByteArray line = (QStringLiteral("scroll probe: ") + message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    log(QStringLiteral("scroll probe: ") + message, "probe");
}

// The first scroll area, depth first in child order, whose content is taller than its view
// by more than a point.
QScrollArea* scrollableList(QWidget* root) {
    // Tests an area before going into it, and still searches inside one whose content fits, so a
    // nested list can be found. The root itself is not tested. A view of 400 needs content of at
    // least 402.
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* area = qobject_cast<QScrollArea*>(widget)) {
            if (area->widget() && area->widget()->height() > area->viewport()->height() + 1)
                return area;
        }
        if (QScrollArea* found = scrollableList(widget))
            return found;
    }
    return nullptr;
}

} // namespace

// Walks the selection down the whole list and checks that the scroll bar moved. The status is 0 if
// it did, 3 if it stayed put, and 4 if no list was taller than its view.
void runScrollProbe(SearchWindowController& controller) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const QString q = qEnvironmentVariable("PINWHISTLE_SCROLL_PROBE_QUERY");
    if (flag("PINWHISTLE_SCROLL_PROBE_BROWSE")) {
        controller.show(false);
        controller.stressState().enterBrowseMode();
    } else {
        controller.show(true);
    }
    controller.stressState().setSearchText(q);
    // The wait gives the window and its results time to appear before rows are counted and the
    // list is looked up.
    later(0.8, [&controller, q] {
        SearchState& state = controller.stressState();
        const int n = state.resultCount();
        probeLine(
            QStringLiteral("browse %1, query '%2', rows %3, commands %4, minimal %5")
                .arg(boolText(state.isBrowseMode()), q)
                .arg(n)
                .arg(state.filteredCommands().size())
                .arg(boolText(AppSettings::boolean(SettingsKey::paletteOpensMinimal, false))));
        QScrollArea* area =
            controller.stressWindow() ? scrollableList(controller.stressWindow()) : nullptr;
        if (!area) {
            probeLine(QStringLiteral(
                "no scrollable NSScrollView found (list fits, or not an NSScrollView)"));
            finish(4);
            return;
        }
        probeLine(QStringLiteral("clip %1pt, document %2pt")
                      .arg(area->viewport()->height())
                      .arg(area->widget() ? area->widget()->height() : -1));
        struct Steps {
            int counter = 0;
            int last = 0;
            std::vector<int> offsets;
            Clock::Timer* timer = nullptr;
        };
        auto steps = std::make_shared<Steps>();
        // Reaching the last of n rows from the first takes n - 1 moves: 12 rows mean 11 moves and
        // 12 recorded offsets. An empty list gives 0, so one offset is recorded and nothing moves.
        steps->last = std::max(0, n - 1);
        steps->timer = &keepTimer(
            [&controller, area, steps] {
                // Recorded before the next move, 250 ms after the previous one, by which time the
                // list's 0.1 s scroll animation should have ended. It also ensures the maximum
                // below is never taken over an empty list.
                steps->offsets.push_back(area->verticalScrollBar()->value());
                if (steps->counter >= steps->last) {
                    steps->timer->stop();
                    probeLine(QStringLiteral("selection %1, offsets ")
                                  .arg(controller.stressState().selectedIndex()) +
                              listText(steps->offsets));
                    const bool scrolled =
                        *std::max_element(steps->offsets.begin(), steps->offsets.end()) >= 1;
                    probeLine(scrolled ? QStringLiteral("SCROLLED")
                                       : QStringLiteral("DID NOT SCROLL"));
                    finish(scrolled ? 0 : 3);
                    return;
                }
                controller.stressState().moveSelectionDown();
                ++steps->counter;
            },
            true);
        steps->timer->start(Clock::Milliseconds(250));
    });
}

} // namespace PaletteStress
