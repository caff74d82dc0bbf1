// The window stress harness of the real app (PINWHISTLE_WINDOW_STRESS=1) over a scratch vault
// of 50 and of 200 open notes of about 1 KB: its three timed steps (restore blocking, the
// connected-panel search ×20, tidy up), the time until every window is on screen and the
// resident size, as the harness itself prints them. The same-run anchor is the harness's
// budget of one second per step; the ratios are step / budget.
//   scripts/with-display build/bench/bench_window_stress
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string noteBody =
    "# Trip to the coast\n"
    "Leave on **Friday** after lunch; the ferry is at `16:40` from pier 3.\n"
    "## Packing\n"
    "- [x] tent, pegs and the *old* tarp\n"
    "- [ ] two sleeping bags, one mat each\n"
    "- [ ] stove, gas and matches in a dry bag\n"
    "## Food\n"
    "1. porridge oats and dried fruit for the mornings\n"
    "2. bread, cheese and apples for the walks\n"
    "> The forecast says wind from the west, so camp behind the dunes.\n"
    "Back on Sunday evening; someone water the tomatoes. #trip #summer\n";

// Owns the folder tree of one harness run: vault, settings and runtime folder under a single root.
// The destructor deletes the whole tree, so a Home has to outlive the process that reads it.
struct Home {
    fs::path root;
    fs::path vault;

    explicit Home(int notes) {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pinwhistle-stress-XXXXXX";
        root = ::mkdtemp(pattern);
        vault = root / "vault";
        fs::create_directories(vault);
        fs::create_directories(root / "config/brindlemoss");
        fs::create_directories(root / "runtime");
        // The XDG rules want a runtime folder that only its owner can enter, and the default mode
        // here depends on the umask.
        fs::permissions(root / "runtime", fs::perms::owner_all);
        // The stream is a temporary, closed at the end of the statement, so the settings are
        // written out before the app starts.
        std::ofstream(root / "config/brindlemoss/Pinwhistle.conf")
            << "[General]\nvaultPath=" << vault.string()
            << "\nonboardingCompleted=true\nshowTrigger=false\n";
        // Twenty notes to a row, 55 apart, with rows 60 apart: note 23 lands at x = 20 + 3 * 55 =
        // 185, y = 40 + 60 = 100. At 280 by 200 the windows overlap their neighbours.
        for (int i = 0; i < notes; ++i) {
            const std::string name = "Note " + std::to_string(i);
            std::ofstream(vault / (name + ".md"))
                << "---\ntitle: \"" << name << "\"\ncreated: 2026-01-05T08:00:00Z\n"
                << "position_x: " << 20 + (i % 20) * 55 << "\nposition_y: " << 40 + (i / 20) * 60
                << "\nsize_width: 280\nsize_height: 200\nopen: true\n---\n\n"
                << noteBody;
        }
    }
    ~Home() { fs::remove_all(root); }
};

// A value of -1 means the figure was not found in the output, or that the process did not exit
// normally.
struct Figures {
    double restore = -1, complete = -1, connected = -1, tidy = -1, rss = -1;
    int exitCode = -1;
};

// The pattern needs a first group that captures digits only, since stod gets that group. With
// several matches the first one counts.
double number(const std::string& out, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(pattern)) ? std::stod(m[1]) : -1;
}

Figures runHarness(int notes) {
    Home home(notes);
    // PW_APP_PATH must be a string literal, as it is joined to its neighbours at compile time. env
    // replaces only the named variables; the display settings are inherited.
    const std::string command = "env HOME=" + home.root.string() +
                                " XDG_CONFIG_HOME=" + (home.root / "config").string() +
                                " XDG_RUNTIME_DIR=" + (home.root / "runtime").string() +
                                " PINWHISTLE_WINDOW_STRESS=1 " PW_APP_PATH " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again by the append. A failed
    // popen skips the loop and leaves every figure at -1.
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe))
        out += buffer.data();
    Figures f;
    // pclose waits for the child, so the scratch folder is removed only after the app has ended.
    const int status = pipe ? ::pclose(pipe) : -1;
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    f.restore = number(out, R"(restore blocking +(\d+) ms)");
    f.complete = number(out, R"(restore complete +(\d+) ms)");
    // The multiplication sign is spelled as its two UTF-8 bytes, which a raw string could not
    // escape. The literal must also end before the 20, or the hex escape would take those digits
    // in too.
    f.connected = number(out, "connectedPanels \xC3\x97"
                              R"(20 +(\d+) ms)");
    f.tidy = number(out, R"(tidyUp +(\d+) ms)");
    f.rss = number(out, R"(panels live, rss (\d+) MB)");
    return f;
}

void BM_WindowStress(benchmark::State& state) {
    const int notes = int(state.range(0));
    Figures last;
    for (auto _ : state) {
        last = runHarness(notes);
        // A non-zero exit code does not stop the run; it is reported as a counter. Only an
        // abnormal end or a missing restore figure does.
        if (last.exitCode < 0 || last.restore < 0) {
            state.SkipWithError("the harness did not run to its end");
            return;
        }
        // Manual time is in seconds: a restore of 1250 ms is recorded as 1.25.
        state.SetIterationTime(last.restore / 1000);
    }
    state.counters["restore_ms"] = last.restore;
    state.counters["all_shown_ms"] = last.complete;
    state.counters["connected_x20_ms"] = last.connected;
    state.counters["tidy_ms"] = last.tidy;
    state.counters["restore_per_budget"] = last.restore / 1000;
    state.counters["rss_MB"] = last.rss;
    state.counters["exit_code"] = last.exitCode;
}
// With one iteration per repetition, the counters describe exactly the run that was timed. Two
// sizes times three repetitions launch the app six times.
BENCHMARK(BM_WindowStress)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
