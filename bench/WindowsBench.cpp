// One frame save of a note window, as every step of a drag or a live resize causes one: the
// panel moved by the app and its frame written to the note file (merge check, atomic write,
// folder sync), against the store's plain save of the same note in the same run.
//   build/bench/bench_windows   (offscreen; the files go to a temporary folder)
#include "noteview/NoteViewModel.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeWindowServices.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QByteArray noteFile = "---\ntitle: \"Trip\"\ncreated: 2026-01-05T08:00:00Z\n"
                            "position_x: 100\nposition_y: 300\nsize_width: 280\n"
                            "size_height: 200\nopen: true\n---\n\n# Trip\n" +
                            QByteArray(1000, 'x') + "\n";

struct Desk {
    QTemporaryDir dir;
    FakeWindowServices windows;
    FakeDesktopScreens screens;
    std::unique_ptr<VaultManager> store;
    std::unique_ptr<StickyWindowManager> manager;

    Desk() {
        const QString vault = dir.path() + QStringLiteral("/Notes");
        QDir().mkpath(vault);
        AppSettings::useFile(dir.path() + QStringLiteral("/settings.ini"));
        AppSettings::setValue(SettingsKey::vaultPath, vault);
        QFile file(vault + QStringLiteral("/Trip.md"));
        file.open(QIODevice::WriteOnly);
        file.write(noteFile);
        file.close();
        store = std::make_unique<VaultManager>(true);
        manager = std::make_unique<StickyWindowManager>(
            *store,
            StickyWindowManager::Services{&windows, &screens, nullptr, nullptr, std::nullopt});
        manager->restoreSession();
        QApplication::processEvents();
    }
};

void BM_FrameSaveOfADragStep(benchmark::State& state) {
    Desk desk;
    StickyPanel* panel = desk.manager->panel(QStringLiteral("Trip.md"));
    if (!panel) {
        state.SkipWithError("no note window");
        return;
    }
    double x = 100;
    for (auto _ : state) {
        x = x == 100 ? 101 : 100;
        panel->setFrame(QRectF(x, 300, 280, 200));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AnchorStoreSaveOfTheSameNote(benchmark::State& state) {
    Desk desk;
    NoteViewModel* vm = desk.manager->viewModel(QStringLiteral("Trip.md"));
    if (!vm) {
        state.SkipWithError("no note window");
        return;
    }
    Note note = vm->snapshot();
    double x = 100;
    for (auto _ : state) {
        x = x == 100 ? 101 : 100;
        note.position = NotePoint{x, 300};
        desk.store->saveNote(note);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_AnchorStoreSaveOfTheSameNote)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSaveOfADragStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(8)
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
