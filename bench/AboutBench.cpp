// The cost of the About box's and the onboarding's motion: one whole frame of the About box
// (420 x 600) and of the onboarding window's backdrop with its dot field (600 x 460), at pixel
// ratios 1 and 2, each against the 16.7 ms budget of a 60 Hz display; and the CPU a process
// spends over 10 s with the About box shown against the same process idle for 10 s.
#include "platform/gui/DesktopSettings.h"
#include "settings/AboutRetroView.h"
#include "settings/OnboardingView.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr double frameBudgetMs = 1000.0 / 60.0;

void renderFrames(benchmark::State& state, QWidget& widget) {
    const int ratio = int(state.range(0));
    QImage frame(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    QElapsedTimer clock;
    qint64 spent = 0;
    for (auto _ : state) {
        clock.start();
        QPainter painter(&frame);
        widget.render(&painter);
        painter.end();
        spent += clock.nsecsElapsed();
        benchmark::DoNotOptimize(frame.constBits());
    }
    const double perFrameMs = double(spent) / 1e6 / double(state.iterations());
    state.counters["ms_per_frame"] = perFrameMs;
    state.counters["of_budget"] = perFrameMs / frameBudgetMs;
}

void BM_AboutFrame(benchmark::State& state) {
    AboutRetroView view({});
    view.resize(420, 600);
    view.show();
    QApplication::processEvents();
    renderFrames(state, view);
}
BENCHMARK(BM_AboutFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OnboardingBackdropFrame(benchmark::State& state) {
    OnboardingView view({}, {});
    view.show();
    QApplication::processEvents();
    renderFrames(state, view);
}
BENCHMARK(BM_OnboardingBackdropFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the process used while the event loop ran for 10 s.
double cpuShareOver10s() {
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

// One run: the same process idle, then with the About box on screen.
void BM_CpuOver10s(benchmark::State& state) {
    for (auto _ : state) {
        const double idle = cpuShareOver10s();
        AboutRetroView view({});
        view.show();
        const double shown = cpuShareOver10s();
        state.counters["idle_core_share"] = idle;
        state.counters["about_core_share"] = shown;
        state.counters["about_minus_idle"] = shown - idle;
    }
}
BENCHMARK(BM_CpuOver10s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    QTemporaryDir settings;
    AppSettings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    DesktopSettings desktop; // motion on, light: the same picture on every machine
    DesktopSettings::install(&desktop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DesktopSettings::install(nullptr);
    return 0;
}
