// Fifty note windows of ~1 KB notes, built, shown and painted on a real X display, beside fifty
// plain QTextEdit windows with the same texts as the anchor measured in the same run; and the
// resident memory each kind of window adds, measured in a fresh process per kind.
//   scripts/with-display build/bench/bench_noteview
#include "noteview/NoteViewModel.h"
#include "noteview/StickyNoteView.h"
#include "noteview/VisualEffectBlur.h"
#include "store/AppResources.h"
#include "store/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Also the divisor in measureResident and the size of the grid in frameFor, which lays out ten
// windows to a row and so five rows here.
constexpr int windowCount = 50;

// About 1 KB of the Markdown a note holds.
const QString noteText = QStringLiteral(
    "# Trip to the coast\n"
    "Leave on **Friday** after lunch; the ferry is at `16:40` from pier 3.\n"
    "## Packing\n"
    "- [x] tent, pegs and the *old* tarp\n"
    "- [ ] two sleeping bags, one mat each\n"
    "- [ ] stove, gas and matches in a dry bag\n"
    "- [ ] first aid kit: plasters, tape, sun cream\n"
    "## Food\n"
    "1. porridge oats and dried fruit for the mornings\n"
    "2. bread, cheese and apples for the walks\n"
    "3. pasta with ~~jar sauce~~ pesto for the evenings\n"
    "> The forecast says wind from the west, so camp behind the dunes.\n"
    "Campsite rules: [read them](https://example.org/campsite/rules) before booking, and ask "
    "about dogs, fires and late arrivals. The warden's hut is painted #2f6f4f and sits by the "
    "gate.\n"
    "```sh\n"
    "# the route for the phone\n"
    "gpx-merge coast-day1.gpx coast-day2.gpx > coast.gpx\n"
    "```\n"
    "---\n"
    "Back on Sunday evening; someone water the tomatoes. #trip #summer\n");

// Windows overlap, since the steps of 130 and 160 are smaller than the 280 × 200 frame. Window 37
// is in column 7, row 3, at x = 20 + 7 * 130 = 930 and y = 20 + 3 * 160 = 500.
QRect frameFor(int i) {
    return QRect(20 + (i % 10) * 130, 20 + (i / 10) * 160, 280, 200);
}

// Waits until every window is on screen, then paints each once.
void showAndPaint(const std::vector<QWidget*>& windows) {
    for (QWidget* w : windows)
        w->show();
    QElapsedTimer waited;
    waited.start();
    // Exposure is reported through the event loop, so each pass has to process events before it
    // looks. A widget without a window handle yet counts as not exposed. After ten seconds the
    // wait ends regardless, and the repaints below go ahead.
    for (;;) {
        QApplication::processEvents();
        bool all = true;
        for (QWidget* w : windows)
            all = all && w->windowHandle() && w->windowHandle()->isExposed();
        if (all || waited.elapsed() > 10000)
            break;
    }
    // repaint() draws before it returns, where update() would only queue the work, so the cost
    // falls inside the caller's timed section.
    for (QWidget* w : windows)
        w->repaint();
    QApplication::processEvents();
}

struct PlainWindows {
    std::vector<std::unique_ptr<QTextEdit>> edits;
    void build() {
        std::vector<QWidget*> shown;
        for (int i = 0; i < windowCount; ++i) {
            auto edit = std::make_unique<QTextEdit>();
            edit->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            edit->setPlainText(noteText);
            edit->setGeometry(frameFor(i));
            // The plain pointer is taken before the move. It stays valid because moving a
            // unique_ptr leaves the widget where it is.
            shown.push_back(edit.get());
            edits.push_back(std::move(edit));
        }
        showAndPaint(shown);
    }
};

// Offers the same build() as PlainWindows, which is all that buildAndPaint asks of a kind. Each
// model sits in its own heap allocation, so its address holds while the vector grows. Meant for
// one build() per object: a second would add fifty more windows.
struct NoteWindows {
    std::vector<std::unique_ptr<NoteViewModel>> models;
    std::vector<std::unique_ptr<QWidget>> panels;
    void build() {
        std::vector<QWidget*> shown;
        for (int i = 0; i < windowCount; ++i) {
            // Colours repeat every eight notes, so note 8 has the colour of note 0, while the file
            // names stay distinct.
            const Note note = Note::make({.filename = QStringLiteral("Note %1.md").arg(i),
                                          .content = noteText,
                                          .color = NoteColor::allCases()[std::size_t(i % 8)]});
            auto model = std::make_unique<NoteViewModel>(note);
            auto panel = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
            panel->setAttribute(Qt::WA_TranslucentBackground);
            auto* layout = new QVBoxLayout(panel.get()); // owned by the panel
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new StickyNoteView(*model, {}, panel.get()));
            panel->setGeometry(frameFor(i));
            shown.push_back(panel.get());
            models.push_back(std::move(model));
            panels.push_back(std::move(panel));
        }
        showAndPaint(shown);
    }
    // Clearing here keeps the order of destruction right even if the two members are ever declared
    // the other way round.
    ~NoteWindows() {
        panels.clear(); // the views before their models
    }
};

// The timed part runs from constructing the windows to their last repaint. Destroying them and
// processing the events that leaves behind happen with the clock paused, so every iteration starts
// without the previous windows.
template<typename Windows> void buildAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto windows = std::make_unique<Windows>();
        windows->build();
        state.PauseTiming();
        windows.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["windows"] = windowCount;
}

void BM_PlainTextEditWindows(benchmark::State& state) {
    buildAndPaint<PlainWindows>(state);
}
BENCHMARK(BM_PlainTextEditWindows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NoteViewWindows(benchmark::State& state) {
    buildAndPaint<NoteWindows>(state);
}
BENCHMARK(BM_NoteViewWindows)->Unit(benchmark::kMillisecond)->Iterations(5);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is six characters long, hence substr(6). std::stol skips the padding after it
        // and stops at the unit, so "VmRSS:   51200 kB" gives 51200.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// In a fresh process: the resident memory fifty windows of one kind add, per window (KiB).
int measureResident(const std::string& kind) {
    // One window first, so that the libraries and caches both kinds load are in the baseline.
    if (kind == "plain") {
        auto edit = std::make_unique<QTextEdit>();
        edit->setPlainText(noteText);
        showAndPaint({edit.get()});
        // Read while the warm-up window is still alive. It lives until the function returns, so it
        // is in both readings and cancels out. Growth from 90000 to 115000 KiB prints 25000 / 50 =
        // 500, with any fraction dropped.
        const long before = residentKiB();
        PlainWindows windows;
        windows.build();
        std::printf("resident %ld\n", (residentKiB() - before) / windowCount);
    } else {
        // Any kind other than "plain" lands here. The model is declared before the panel, so the
        // panel and its view are destroyed first.
        NoteViewModel model(
            Note::make({.filename = QStringLiteral("Warm.md"), .content = noteText}));
        QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(&panel); // owned by the panel
        layout->addWidget(new StickyNoteView(model, {}, &panel));
        showAndPaint({&panel});
        const long before = residentKiB();
        NoteWindows windows;
        windows.build();
        std::printf("resident %ld\n", (residentKiB() - before) / windowCount);
    }
    return 0;
}

// Gives -1 if the child can't be started or prints no matching line; if several match, the last
// one counts.
long residentInChild(const char* self, const char* kind) {
    const std::string command = std::string(self) + " --measure-resident=" + kind;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    // The log echoes its lines on the same output; the answer is the line saying "resident".
    long kib = -1;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        long value = 0;
        if (std::sscanf(line, "resident %ld", &value) == 1)
            kib = value;
    }
    // Waits for the child to exit, so the two kinds are never measured side by side.
    pclose(pipe);
    return kib;
}

// Benchmark functions receive only their State, so main leaves the program's path here before
// running them.
const char* selfPath = nullptr;

void BM_ResidentPerWindow(benchmark::State& state) {
    long plain = 0, note = 0;
    for (auto _ : state) {
        plain = residentInChild(selfPath, "plain");
        note = residentInChild(selfPath, "noteview");
    }
    state.counters["plain_KiB"] = double(plain);
    state.counters["noteview_KiB"] = double(note);
    // With 500 KiB plain and 1500 KiB for notes the ratio is 3. A plain figure of zero or -1 gives
    // 0 instead of a division.
    state.counters["ratio"] = plain > 0 ? double(note) / double(plain) : 0;
}
BENCHMARK(BM_ResidentPerWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brindlemoss"));
    QCoreApplication::setApplicationName(QStringLiteral("Pinwhistle"));
    QTemporaryDir settings;
    // Set before the argument check, so a measuring child also works on its own temporary
    // settings.
    AppSettings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                          AppResources::moduleBundleName);
    // Comes before the benchmark library starts: a child measures and exits here, and never
    // reaches the benchmarks that would launch further children. "--measure-resident=plain" passes
    // on "plain".
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--measure-resident=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return measureResident(argv[i] + std::strlen(prefix));
    }
    selfPath = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
