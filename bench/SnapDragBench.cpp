// One step of a note window's drag with the file writes it causes: a single snap drag, and a
// group drag of ten touching notes (each moved note written), against the store's plain save
// of one note in the same run. The steps a drag keeps per second are 1 / the step's time.
//   build/bench/bench_snap_drag   (offscreen; the files go to a temporary folder)
#include "noteview/VisualEffectBlur.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeWindowServices.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// `count` notes in rows of five, each 1 point right of the one before and 1 point above the
// row below.
struct Desk {
    QTemporaryDir dir;
    FakeWindowServices windows;
    FakeDesktopScreens screens;
    std::unique_ptr<VaultManager> store;
    std::unique_ptr<StickyWindowManager> manager;

    explicit Desk(int count) {
        const QString vault = dir.path() + QStringLiteral("/Notes");
        QDir().mkpath(vault);
        AppSettings::useFile(dir.path() + QStringLiteral("/settings.ini"));
        AppSettings::setValue(SettingsKey::vaultPath, vault);
        AppSettings::setValue(SettingsKey::soundEnabled, false);
        for (int i = 0; i < count; ++i) {
            QFile file(vault + QStringLiteral("/N%1.md").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(QStringLiteral("---\ntitle: \"N%1\"\ncreated: 2026-01-05T08:00:00Z\n"
                                      "position_x: %2\nposition_y: %3\nsize_width: 150\n"
                                      "size_height: 200\nopen: true\n---\n\n")
                           .arg(i)
                           .arg(10 + 151 * (i % 5))
                           .arg(100 + 201 * (i / 5))
                           .toUtf8() +
                       QByteArray(1000, 'x') + "\n");
        }
        store = std::make_unique<VaultManager>(true);
        manager = std::make_unique<StickyWindowManager>(
            *store,
            StickyWindowManager::Services{&windows, &screens, nullptr, nullptr, std::nullopt});
        manager->restoreSession();
        QApplication::processEvents();
    }

    void send(StickyPanel& panel, QEvent::Type type, const QPointF& global,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, QPointF(50, 10), global, Qt::LeftButton, buttons, modifiers);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }
};

void dragSteps(benchmark::State& state, int count, Qt::KeyboardModifiers modifiers) {
    Desk desk(count);
    StickyPanel* panel = desk.manager->panel(QStringLiteral("N0.md"));
    if (!panel || desk.manager->noteIds().size() != count) {
        state.SkipWithError("no note windows");
        return;
    }
    const QPointF start = panel->mapToGlobal(QPointF(50, 10));
    desk.send(*panel, QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
    // Along the screen and back, away from every snap line: each step moves the notes.
    double dx = 0;
    for (auto _ : state) {
        dx = dx >= 200 ? 0 : dx + 1;
        desk.send(*panel, QEvent::MouseMove, start + QPointF(100 + dx, 0), Qt::LeftButton,
                  modifiers);
    }
    desk.send(*panel, QEvent::MouseButtonRelease, start, Qt::NoButton, modifiers);
    state.SetItemsProcessed(state.iterations());
}

void BM_SingleDragStep(benchmark::State& state) {
    dragSteps(state, 1, Qt::NoModifier);
}

void BM_GroupDragStepOfTenNotes(benchmark::State& state) {
    dragSteps(state, 10, Qt::ControlModifier);
}

void BM_AnchorStoreSaveOfOneNote(benchmark::State& state) {
    Desk desk(1);
    std::optional<Note> note = desk.manager->liveNote(QStringLiteral("N0.md"));
    if (!note) {
        state.SkipWithError("no note window");
        return;
    }
    double y = 300;
    for (auto _ : state) {
        y = y == 300 ? 301 : 300;
        note->position = NotePoint{10, y};
        desk.store->saveNote(*note);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_AnchorStoreSaveOfOneNote)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SingleDragStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GroupDragStepOfTenNotes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VisualEffectBlur::setCompositorQuery([] { return false; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
