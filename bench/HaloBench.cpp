// The alarm halo: the time one frame of each look takes to draw into a window-sized image (the
// note's frame grown by 56 on every side) for a 280 × 200 and a 600 × 800 note, beside a plain
// fill of the same image as the anchor measured in the same run; and the CPU the process uses
// over 10 s of a ringing note on a real display (its view pulsing, its halo window drawn at
// display rate under a compositor, the reminder manager's heartbeat), beside a window that
// repaints a plain fill at the same rate.
//   scripts/with-display build/bench/bench_halo --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "noteview/AlarmHalo.h"
#include "noteview/AlarmHaloWindow.h"
#include "noteview/NoteReminders.h"
#include "noteview/ReminderManager.h"
#include "platform/gui/WindowServices.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "support/FakeNoteWindowServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int inset = AlarmHaloWindow::margin;

QSize noteSize(int index) {
    return index == 0 ? QSize(280, 200) : QSize(600, 800);
}

QImage canvasFor(int index) {
    const QSize note = noteSize(index);
    QImage image(note.width() + 2 * inset, note.height() + 2 * inset,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void BM_PlainFill(benchmark::State& state) {
    QImage image = canvasFor(int(state.range(0)));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), QColor(255, 214, 10, 120));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_HaloFrame(benchmark::State& state) {
    const auto style = AlarmHaloStyle(state.range(0));
    const bool reduceMotion = state.range(2) != 0;
    QImage image = canvasFor(int(state.range(1)));
    AlarmHaloView view(
        {NoteColor::yellow, 8, double(inset), style, AlarmHaloRun::sustained(), 2, 3});
    QDateTime date = QDateTime::currentDateTime();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(painter, QSizeF(image.size()), date, reduceMotion);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        date = date.addMSecs(16); // the next frame
    }
    state.SetLabel(rawValue(style).toStdString() + (reduceMotion ? " still" : ""));
}

BENCHMARK(BM_PlainFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HaloFrame)
    ->ArgsProduct({{int(AlarmHaloStyle::bloom), int(AlarmHaloStyle::rings),
                    int(AlarmHaloStyle::both), int(AlarmHaloStyle::aura)},
                   {0, 1},
                   {0}})
    ->Args({int(AlarmHaloStyle::aura), 0, 1})
    ->Unit(benchmark::kMicrosecond);

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop for `seconds` and gives the share of one core the process used.
double cpuOver(double seconds) {
    const double cpuStart = processSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (processSeconds() - cpuStart) / (double(wall.elapsed()) / 1000);
}

// A window that repaints a plain fill at the halo's rate.
class FillWindow : public QWidget {
public:
    FillWindow() {
        connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(255, 214, 10));
    }

private:
    QTimer m_timer;
};

void BM_TenSecondsOfRinging(benchmark::State& state) {
    const bool ringing = state.range(0) != 0;
    const bool withHalo = state.range(1) >= 0;
    const auto style = AlarmHaloStyle(std::max<int64_t>(0, state.range(1)));
    for (auto _ : state) {
        double share = 0;
        if (ringing) {
            QTemporaryDir dir;
            const QString vault = dir.filePath(QStringLiteral("Notes"));
            QDir().mkpath(vault);
            AppSettings::setValue(SettingsKey::vaultPath, vault);
            AppSettings::setValue(SettingsKey::alarmHaloStyle, rawValue(style));
            AppSettings::setValue(SettingsKey::soundEnabled, false);
            QFile file(vault + QStringLiteral("/Ring.md"));
            file.open(QIODevice::WriteOnly);
            file.write("---\ntitle: \"Ring\"\nposition_x: 300.0\nposition_y: 300.0\nsize_width: "
                       "280.0\nsize_height: 200.0\nreminder: " +
                       QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate).toUtf8() +
                       "\n---\n\n# Ring\nThe alarm goes.\n");
            file.close();
            VaultManager store(true);
            std::unique_ptr<WindowServices> windowServices = WindowServices::create();
            FakeNoteWindowServices windows(store);
            StickyNoteView::Hooks hooks;
            NoteReminders::install(hooks);
            windows.hooks = hooks;
            ReminderManager::Services services;
            services.useDesktopNotifications = false;
            ReminderManager manager(
                store, [&windows]() -> NoteWindowServices* { return &windows; }, services);
            // The first check rings it (2 s); then its halo as the window manager attaches it.
            QElapsedTimer wait;
            wait.start();
            while (!windows.isRinging(QStringLiteral("Ring.md")) && wait.elapsed() < 5000)
                cpuOver(0.05);
            QWidget* panel = windows.panel(QStringLiteral("Ring.md"));
            if (!panel) {
                state.SkipWithError("the note did not ring");
                return;
            }
            AlarmHaloWindow halo(panel->geometry(), NoteColor::yellow, AlarmHaloRun::sustained(),
                                 std::nullopt, *windowServices);
            if (withHalo)
                halo.attach(panel);
            cpuOver(0.5);
            const int frames = halo.frameCount();
            share = cpuOver(10);
            state.counters["frames/s"] = double(halo.frameCount() - frames) / 10;
            state.counters["shown"] = halo.isVisible() ? 1 : 0;
        } else {
            FillWindow fill;
            fill.setGeometry(300, 300, 392, 312);
            fill.show();
            cpuOver(0.5);
            share = cpuOver(10);
        }
        state.counters["cpu %"] = share * 100;
    }
    state.SetLabel(!ringing   ? "plain fill at 60/s"
                   : withHalo ? "ringing, " + rawValue(style).toStdString()
                              : "ringing, no halo");
}

BENCHMARK(BM_TenSecondsOfRinging)
    ->Args({0, 0})
    ->Args({1, -1})
    ->Args({1, int(AlarmHaloStyle::aura)})
    ->Args({1, int(AlarmHaloStyle::both)})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle-bench"));
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    // The halo shows under a compositor only.
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    compositor.waitForStarted(2000);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compositor.terminate();
    compositor.waitForFinished(2000);
    return 0;
}
