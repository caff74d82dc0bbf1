// Whole-process timings of the changing verbs with no app running, beside `pinwhistle help` (the
// process start alone) in the same run: on a vault of one note, and `set` by file name on a vault
// of 10,000 notes; and the peak resident memory of `show` and `set` on a note of 50 MB against
// its size. They need a display: run under scripts/with-display.
//   build/bench/bench_cli_changing --benchmark_repetitions=15
//   --benchmark_report_aggregates_only=true
// With PW_BENCH_BASELINE naming another build's `pinwhistle` (an earlier version, say), every
// timing runs for it too, in the same run ("..._baseline").

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
    static const fs::path path = [] {
        const fs::path made =
            fs::temp_directory_path() / ("pinwhistle-bench-changing-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] { fs::remove_all(root()); });
        return made;
    }();
    return path;
}

fs::path vault() {
    return root() / "small";
}

const std::string noteText =
    "---\ntitle: \"Shop\"\ncreated: 2026-09-20T18:40:11Z\npinned: false\nopen: false\n"
    "collapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n# Shop\n\nmilk\n";

void addNote(const fs::path& folder, const std::string& name) {
    std::ofstream(folder / name) << noteText;
    // An hour old, as most notes are: no write lands within the second of the one it replaces.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder / name, past);
}

// 10,000 notes of about 1 KB.
const fs::path& largeVault() {
    static const fs::path path = [] {
        const fs::path made = root() / "large";
        fs::create_directories(made);
        std::string filler;
        while (filler.size() < 900)
            filler += "apple river window quiet paper garden plan coffee meeting\n";
        for (int i = 0; i < 10000; ++i) {
            std::ofstream(made / ("Note " + std::to_string(i) + ".md"))
                << "---\ntitle: \"Note " << i << "\"\ncreated: 2026-09-20T18:40:11Z\n---\n\n# Note "
                << i << "\n"
                << filler;
        }
        return made;
    }();
    return path;
}

// One note of 50 MiB: a header and lines of words.
const fs::path& bigVault() {
    static const fs::path path = [] {
        const fs::path made = root() / "big";
        fs::create_directories(made);
        std::ofstream out(made / "Big.md");
        out << "---\ntitle: \"Big\"\ncreated: 2026-09-20T18:40:11Z\n---\n\n# Big\n";
        const std::string line = "apple river window quiet paper garden plan coffee meeting\n";
        for (std::size_t written = 0; written < (std::size_t(50) << 20); written += line.size())
            out << line;
        return made;
    }();
    return path;
}

std::string baseline() {
    const char* path = std::getenv("PW_BENCH_BASELINE");
    return path ? path : "";
}

// `reset` puts the vault back between runs, outside the timing.
void runVerb(benchmark::State& state, const std::string& program, const fs::path& folder,
             const std::vector<std::string>& words, void (*reset)()) {
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), words.begin(), words.end());
    arguments.insert(arguments.end(), {"--vault", folder.string()});
    reset();
    if (!BenchProcess::runToEnd(arguments)) {
        state.SkipWithError("the command failed (is there a display?)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        BenchProcess::runToEnd(arguments);
    }
}

void emptyVault() {
    fs::create_directories(vault());
    for (const auto& entry : fs::directory_iterator(vault()))
        fs::remove_all(entry.path());
}

void oneNote() {
    emptyVault();
    addNote(vault(), "Shop.md");
}

void oneNoteOfMany() {
    addNote(largeVault(), "Note 5000.md");
}

struct Case {
    const char* name;
    std::vector<std::string> words;
    void (*reset)();
    bool large = false;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> list{
        {"Help", {"help"}, emptyVault},
        {"New", {"new", "--title", "Shop", "--at", "40,60"}, emptyVault},
        {"Set", {"set", "Shop", "--color", "blue", "--pin"}, oneNote},
        {"Remind", {"remind", "Shop", "+30m"}, oneNote},
        {"Close", {"close", "Shop"}, oneNote},
        {"SetIn10000Notes", {"set", "Note 5000", "--color", "blue"}, oneNoteOfMany, true},
    };
    return list;
}

// Peak resident memory of one run on the 50 MiB note, and its ratio to the note's size.
void peakMemory(benchmark::State& state, const std::vector<std::string>& words) {
    const fs::path note = bigVault() / "Big.md";
    const std::string kept = (root() / "Big.kept").string();
    fs::copy_file(note, kept, fs::copy_options::overwrite_existing);
    std::vector<std::string> arguments{BenchProcess::commandLine()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    arguments.insert(arguments.end(), {"--vault", bigVault().string()});
    long peak = 0;
    for (auto _ : state) {
        if (!BenchProcess::runToEnd(arguments, &peak)) {
            state.SkipWithError("the command failed (is there a display?)");
            return;
        }
        state.PauseTiming();
        fs::copy_file(kept, note, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
    }
    const double noteKiB = double(fs::file_size(note)) / 1024;
    state.counters["peak_MiB"] = double(peak) / 1024;
    state.counters["x_note"] = double(peak) / noteKiB;
}

const bool registered = [] {
    for (const Case& c : cases()) {
        auto add = [&c](const std::string& name, const std::string& program) {
            benchmark::RegisterBenchmark(
                name.c_str(),
                [c, program](benchmark::State& state) {
                    runVerb(state, program, c.large ? largeVault() : vault(), c.words, c.reset);
                })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        };
        add(std::string("BM_") + c.name, BenchProcess::commandLine());
        if (!baseline().empty())
            add(std::string("BM_") + c.name + "_baseline", baseline());
    }
    benchmark::RegisterBenchmark("BM_PeakMemoryShow50MiB",
                                 [](benchmark::State& state) {
                                     peakMemory(state, {"show", "Big"});
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_PeakMemorySet50MiB",
                                 [](benchmark::State& state) {
                                     peakMemory(state, {"set", "Big", "--color", "blue"});
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
