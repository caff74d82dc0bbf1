// Building and first showing the Preferences window (its Editor tab loads every face of the
// font catalogue), beside a bare window of the same size and flags as the anchor measured in
// the same run. On an X display (scripts/with-display) "shown" means mapped, exposed and
// painted; without one the offscreen platform paints at once.
#include "editor/BundledFonts.h"
#include "settings/PreferencesWindowController.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Counts the window's paints.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void showAndWaitForPaint(QWidget* window) {
    PaintWatch watch;
    window->installEventFilter(&watch);
    window->show();
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window->removeEventFilter(&watch);
}

void dropWindow(std::unique_ptr<QWidget>& window) {
    window.reset();
    QCoreApplication::processEvents();
}

void BM_BareWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                             Qt::WindowTitleHint |
                                                             Qt::WindowCloseButtonHint);
        window->setWindowTitle(QStringLiteral("Settings"));
        window->setFixedSize(560, 400);
        showAndWaitForPaint(window.get());
        state.PauseTiming();
        dropWindow(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowShown)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PreferencesWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        auto controller = std::make_unique<PreferencesWindowController>();
        showAndWaitForPaint(controller->window());
        state.PauseTiming();
        controller.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreferencesWindowShown)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    AppSettings::useFile(settings.filePath(QStringLiteral("bench.conf")));
    // As the app does at launch, before any window.
    registerBundledFonts();
    // The first window of a process also pays for reading the catalogue's faces once.
    if (qEnvironmentVariableIsSet("PW_BENCH_FIRST")) {
        QElapsedTimer timer;
        timer.start();
        auto first = qEnvironmentVariable("PW_BENCH_FIRST") == QLatin1String("bare")
                         ? nullptr
                         : std::make_unique<PreferencesWindowController>();
        std::unique_ptr<QWidget> bare;
        if (first) {
            showAndWaitForPaint(first->window());
        } else {
            bare = std::make_unique<QWidget>();
            bare->setFixedSize(560, 400);
            showAndWaitForPaint(bare.get());
        }
        std::printf("first window shown in %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
