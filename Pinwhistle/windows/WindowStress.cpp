/*
 * Times the restoring of the open notes, then a repeated neighbour search and a tidy-up, logs each
 * figure and ends the process with a code for the result. run() does the blocking restore and
 * starts a poll; once enough panels are exposed or the wait runs out, the poll hands over to
 * remainingPhases(), which schedules the exit. The steps share one Run, whose overBudget flag is
 * set in phase() alone.
 */
#include "windows/WindowStress.h"

#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QWindow>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace WindowStress {

namespace {

constexpr Clock::Milliseconds pollInterval{50};
// A bound on the wait for panels: past it the run goes on with those shown. This wait is logged
// but not held against the budget.
constexpr double restoreWaitSeconds = 60;
constexpr Clock::Milliseconds pauseBeforePhases{1000};
constexpr Clock::Milliseconds pauseBeforeExit{2000};

void log(const QString& line) {
    DiagnosticLog::shared().append(line, QStringLiteral("wstress"));
}

// What a run shares between its steps.
struct Run {
    StickyWindowManager* manager;
    Clock* clock;
    std::function<void(int)> exit;
    std::function<void(const QString&)> phaseHook;
    double start = 0;
    int openCount = 0;
    bool overBudget = false;
    std::unique_ptr<Clock::Timer> poll;
};

// The panels on screen now.
int shownPanels() {
    int count = 0;
    for (const StickyPanel* panel : StickyPanel::allPanels()) {
        // windowHandle() is null until the native window exists, and a created window counts only
        // once the platform reports it exposed.
        if (panel->windowHandle() && panel->windowHandle()->isExposed())
            ++count;
    }
    return count;
}

// The hook runs before the second clock reading, so its time counts. The flag is never lowered:
// one phase over the budget decides the exit code, while exactly 1 s still passes.
double phase(Run& run, const QString& name, const std::function<void()>& body) {
    const double t0 = run.clock->uptime();
    body();
    if (run.phaseHook)
        run.phaseHook(name);
    const double d = run.clock->uptime() - t0;
    log(phaseLine(name, d, residentMegabytes()));
    if (d > budgetSeconds)
        run.overBudget = true;
    return d;
}

void remainingPhases(const std::shared_ptr<Run>& run) {
    log(QStringLiteral("window stress: %1 panels live, %2")
            .arg(StickyPanel::allPanels().size())
            .arg(QString::asprintf("rss %.0f MB", residentMegabytes())));
    phase(*run, QStringLiteral("connectedPanels \u00D720"), [] {
        if (StickyPanel::allPanels().isEmpty())
            return;
        StickyPanel* first = StickyPanel::allPanels().first();
        for (int i = 0; i < 20; ++i)
            StickyPanel::findConnectedPanels(first);
    });
    phase(*run, QStringLiteral("tidyUp"), [&run] { run->manager->tidyUp(); });
    run->clock->singleShot(run->manager, pauseBeforeExit, [run] {
        log(QStringLiteral("window stress: done → ") +
            (run->overBudget ? QStringLiteral("OVER BUDGET") : QStringLiteral("within budget")));
        run->exit(run->overBudget ? 2 : 0);
    });
}

} // namespace

bool isEnabled() {
    return qgetenv("PINWHISTLE_WINDOW_STRESS") == "1";
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return -1;
    // The second field of statm counts resident pages: 25600 pages of 4096 bytes give 100.
    return double(pages) * double(pageSize) / 1048576.0;
}

QString phaseLine(const QString& name, double seconds, double megabytes) {
    // The C library pads by bytes, as the name is a C string; QString::asprintf formats
    // numbers without the locale.
    char padded[64];
    // "tidyUp" gets 12 blanks; "connectedPanels ×20" takes 20 bytes, as the sign needs two, so it
    // goes out unpadded.
    std::snprintf(padded, sizeof padded, "%-18s", name.toUtf8().constData());
    return QString::fromUtf8(padded) +
           QString::asprintf(" %6.0f ms   rss %5.0f MB", seconds * 1000, megabytes) +
           (seconds > budgetSeconds ? QStringLiteral("   OVER BUDGET") : QString());
}

void run(StickyWindowManager& manager, VaultManager& vault, Options options) {
    // Into a pipe or file, stdout would otherwise be fully buffered and the lines would show up
    // late.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto state = std::make_shared<Run>();
    state->manager = &manager;
    state->clock = options.clock ? options.clock : &Clock::system();
    state->exit =
        options.exit ? std::move(options.exit) : [](int code) { QCoreApplication::exit(code); };
    state->phaseHook = std::move(options.phaseHook);

    const QList<Note> notes = vault.notes();
    for (const Note& note : notes)
        state->openCount += note.isOpen ? 1 : 0;
    log(QStringLiteral("window stress: %1 notes in vault, %2 marked open")
            .arg(notes.size())
            .arg(state->openCount));

    // Taken before the blocking restore, so the poll's elapsed time covers that part too.
    state->start = state->clock->uptime();
    phase(*state, QStringLiteral("restore blocking"), [&manager] { manager.restoreSession(); });

    // Run owns the timer and the timer holds this callback; a strong pointer in it would be a
    // cycle.
    std::weak_ptr<Run> weak = state;
    state->poll = state->clock->makeTimer(
        [weak] {
            const std::shared_ptr<Run> run = weak.lock();
            if (!run)
                return;
            const int shown = shownPanels();
            const double elapsed = run->clock->uptime() - run->start;
            // With no note marked open, 0 < 0 fails and the first tick already completes the wait.
            if (shown < run->openCount && elapsed <= restoreWaitSeconds)
                return;
            // Stopped first: the pause lasts 1000 ms and the poll ticks each 50 ms, so further
            // ticks would schedule the remaining phases again.
            run->poll->stop();
            log(QString::asprintf("restore complete    %6.0f ms   rss %5.0f MB   (%d windows)",
                                  elapsed * 1000, residentMegabytes(), shown));
            run->clock->singleShot(run->manager, pauseBeforePhases,
                                   [run] { remainingPhases(run); });
        },
        true);
    state->poll->start(pollInterval);
    // The run keeps itself alive through its own steps until the process ends.
    QObject::connect(&manager, &QObject::destroyed, [state] {});
}

} // namespace WindowStress
