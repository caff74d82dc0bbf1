// Whole-process timings of the command line, each beside its anchor in the same run:
//  - every verb on an empty vault (a vault of one note for those that change one), against
//    `help` and against a do-nothing program linked like the executable (bench_nop), with the
//    session bus of the run and without one ("_NoBus");
//  - `list`, `search WORD` and `show` by title over 10,000 and 100,000 notes of about 1 KB, run in
//    turns with `grep -ril WORD` and ripgrep's `rg -il WORD` over the same files (BM_Vault): the
//    median of each, its ratio to rg ("_x_rg") and each process's peak resident memory.
// Run under scripts/with-display (the verbs need a display; the bus comes from it too):
//   build/bench/bench_cli --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// PW_BENCH_SKIP_100K=1 leaves out the vault of 100,000 notes (it takes a while to make).

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* searchWord = "marmalade";

const std::vector<std::string>& words() {
    static const std::vector<std::string> list{
        "apple",   "river", "window", "quiet", "paper",  "garden", "Monday", "plan",   "coffee",
        "meeting", "list",  "bread",  "call",  "review", "draft",  "travel", "ticket", "idea",
        "budget",  "house", "light",  "music", "letter", "shelf",  "orange", "winter", "stone"};
    return list;
}

const fs::path& root() {
    static const fs::path path = [] {
        const fs::path made =
            fs::temp_directory_path() / ("pinwhistle-bench-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] { fs::remove_all(root()); });
        return made;
    }();
    return path;
}

// A note of about 1 KB: a header as the app writes it and lines of words; one note in twenty
// mentions the search word.
std::string noteText(int i, std::mt19937& random) {
    std::string text = "---\ntitle: \"Note " + std::to_string(i) +
                       "\"\ncreated: 2026-09-20T18:40:11Z\nposition_x: 120.0\n"
                       "position_y: 340.0\nsize_width: 280.0\nsize_height: 200.0\n"
                       "pinned: false\nopen: " +
                       std::string(i % 7 == 0 ? "true" : "false") +
                       "\ncollapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n# Note " +
                       std::to_string(i) + "\n";
    std::uniform_int_distribution<std::size_t> pick(0, words().size() - 1);
    while (text.size() < 1000) {
        for (int w = 0; w < 9; ++w)
            text += words()[pick(random)] + ' ';
        text += '\n';
    }
    if (i % 20 == 0)
        text += "- buy " + std::string(searchWord) + "\n";
    return text;
}

const fs::path& vaultOf(int notes) {
    static std::map<int, fs::path> made;
    if (const auto found = made.find(notes); found != made.end())
        return found->second;
    const fs::path folder = root() / ("vault-" + std::to_string(notes));
    fs::create_directories(folder);
    std::mt19937 random(42);
    for (int i = 0; i < notes; ++i)
        std::ofstream(folder / ("Note " + std::to_string(i) + ".md")) << noteText(i, random);
    return made[notes] = folder;
}

fs::path emptyVault() {
    const fs::path folder = root() / "empty";
    fs::create_directories(folder);
    return folder;
}

fs::path oneNoteVault() {
    const fs::path folder = root() / "one";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    std::ofstream(folder / "Shop.md")
        << "---\ntitle: \"Shop\"\ncreated: 2026-09-20T18:40:11Z\npinned: false\nopen: false\n"
           "collapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n# Shop\n\nmilk\n";
    // An hour old, as most notes are.
    fs::last_write_time(folder / "Shop.md",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    return folder;
}

std::string nop() {
    return (fs::path(PW_BUILD_DIR) / "bench" / "bench_nop").string();
}

// Runs `arguments` (whose exit code is not judged: window verbs without the app exit 5) and
// reports the peak resident memory of the last run. `reset` runs before each, untimed.
void runTimed(benchmark::State& state, const std::vector<std::string>& arguments,
              void (*reset)() = nullptr, bool mustSucceed = true) {
    if (reset)
        reset();
    long peak = 0;
    if (!BenchProcess::runToEnd(arguments, &peak) && mustSucceed) {
        state.SkipWithError("the command failed (is there a display?)");
        return;
    }
    for (auto _ : state) {
        if (reset) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
        BenchProcess::runToEnd(arguments, &peak);
    }
    state.counters["peak_MiB"] = double(peak) / 1024;
}

void resetOneNote() {
    oneNoteVault();
}

void resetEmpty() {
    for (const auto& entry : fs::directory_iterator(emptyVault()))
        fs::remove_all(entry.path());
}

struct Verb {
    const char* name;
    std::vector<std::string> words;
    bool oneNote; // works on the vault of one note (reset before each run)
    bool succeeds = true;
};

const std::vector<Verb>& verbs() {
    static const std::vector<Verb> list{
        {"Help", {"help"}, false},
        {"Screens", {"screens"}, false},
        {"List", {"list"}, false},
        {"Search", {"search", searchWord}, false},
        {"Show", {"show", "Shop"}, true},
        {"New", {"new", "--title", "Shop", "--at", "40,60"}, false},
        {"Set", {"set", "Shop", "--color", "blue", "--pin"}, true},
        {"Remind", {"remind", "Shop", "+30m"}, true},
        {"Close", {"close", "Shop"}, true},
        {"Delete", {"delete", "Shop"}, true},
        {"Focus", {"focus", "Shop"}, true, false},
        {"Arrange", {"arrange", "tidy"}, false, false},
    };
    return list;
}

// The environment of the runs it lives for has no session bus: no address and no
// $XDG_RUNTIME_DIR/bus.
class WithoutBus {
public:
    WithoutBus() {
        save("DBUS_SESSION_BUS_ADDRESS", m_address);
        save("XDG_RUNTIME_DIR", m_runtime);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const fs::path runtime = root() / "runtime";
        fs::create_directories(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~WithoutBus() {
        restore("DBUS_SESSION_BUS_ADDRESS", m_address);
        restore("XDG_RUNTIME_DIR", m_runtime);
    }

private:
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* value = std::getenv(name))
            into = value;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> m_address;
    std::optional<std::string> m_runtime;
};

void registerEmptyVault(bool withBus) {
    const std::string suffix = withBus ? "" : "_NoBus";
    benchmark::RegisterBenchmark(("BM_Nop" + suffix).c_str(),
                                 [withBus](benchmark::State& state) {
                                     std::optional<WithoutBus> noBus;
                                     if (!withBus)
                                         noBus.emplace();
                                     runTimed(state, {nop()});
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
    for (const Verb& verb : verbs()) {
        benchmark::RegisterBenchmark(
            ("BM_" + std::string(verb.name) + suffix).c_str(),
            [verb, withBus](benchmark::State& state) {
                std::optional<WithoutBus> noBus;
                if (!withBus)
                    noBus.emplace();
                std::vector<std::string> arguments{BenchProcess::commandLine()};
                arguments.insert(arguments.end(), verb.words.begin(), verb.words.end());
                arguments.insert(
                    arguments.end(),
                    {"--vault", verb.oneNote ? oneNoteVault().string() : emptyVault().string()});
                runTimed(state, arguments, verb.oneNote ? resetOneNote : resetEmpty, verb.succeeds);
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40);
    }
}

// The commands over one vault, run in turns (rg, grep, list, search, show, rg, ...), so that a
// change in the machine's load meets every one of them alike. Each one's median time and peak
// memory, and its time against rg's, are the benchmark's counters.
void interleaved(benchmark::State& state, int notes) {
    const std::string folder = vaultOf(notes).string();
    const std::string cli = BenchProcess::commandLine();
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands{
        {"rg", {"rg", "-il", searchWord, folder}},
        {"grep", {"grep", "-ril", searchWord, folder}},
        {"list", {cli, "list", "--vault", folder}},
        {"search", {cli, "search", searchWord, "--vault", folder}},
        // A part of one title only: "note 99999" names no other note of 100,000.
        {"show", {cli, "show", "note " + std::to_string(notes - 1), "--vault", folder}},
    };
    std::vector<std::vector<double>> times(commands.size());
    std::vector<long> peaks(commands.size(), 0);
    for (const auto& [name, arguments] : commands) {
        if (!BenchProcess::runToEnd(arguments)) {
            state.SkipWithError(("the command failed: " + name).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const auto start = std::chrono::steady_clock::now();
            BenchProcess::runToEnd(commands[c].second, &peaks[c]);
            times[c].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const double rg = median(times[0]);
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const std::string& name = commands[c].first;
        state.counters[name + "_ms"] = median(times[c]);
        state.counters[name + "_MiB"] = double(peaks[c]) / 1024;
        if (c > 0)
            state.counters[name + "_x_rg"] = median(times[c]) / rg;
    }
}

void registerVault(int notes) {
    benchmark::RegisterBenchmark(("BM_Vault/" + std::to_string(notes)).c_str(),
                                 [notes](benchmark::State& state) { interleaved(state, notes); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(notes >= 100000 ? 9 : 21);
}

const bool registered = [] {
    registerEmptyVault(true);
    registerEmptyVault(false);
    registerVault(10000);
    if (!std::getenv("PW_BENCH_SKIP_100K"))
        registerVault(100000);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
