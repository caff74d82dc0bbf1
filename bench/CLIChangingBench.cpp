// Whole-process timings of the changing verbs on a small vault, with no app running, beside
// `pinwhistle help` (the process start alone) in the same run. They need a display: run under
// scripts/with-display.
//   build/bench/bench_cli_changing --benchmark_repetitions=15
//   --benchmark_report_aggregates_only=true

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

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

const fs::path& vault() {
    static const fs::path path = [] {
        const fs::path made =
            fs::temp_directory_path() / ("pinwhistle-bench-changing-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] { fs::remove_all(vault()); });
        return made;
    }();
    return path;
}

void addNote() {
    std::ofstream(vault() / "Shop.md")
        << "---\ntitle: \"Shop\"\ncreated: 2026-09-20T18:40:11Z\npinned: false\nopen: false\n"
           "collapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n# Shop\n\nmilk\n";
}

// `reset` puts the vault back between runs, outside the timing.
void runVerb(benchmark::State& state, const std::vector<std::string>& words, void (*reset)()) {
    std::vector<std::string> arguments{BenchProcess::commandLine()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    arguments.insert(arguments.end(), {"--vault", vault().string()});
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
    for (const auto& entry : fs::directory_iterator(vault()))
        fs::remove_all(entry.path());
}

void oneNote() {
    emptyVault();
    addNote();
}

void BM_Help(benchmark::State& state) {
    runVerb(state, {"help"}, emptyVault);
}

void BM_New(benchmark::State& state) {
    runVerb(state, {"new", "--title", "Shop", "--at", "40,60"}, emptyVault);
}

void BM_Set(benchmark::State& state) {
    runVerb(state, {"set", "Shop", "--color", "blue", "--pin"}, oneNote);
}

void BM_Remind(benchmark::State& state) {
    runVerb(state, {"remind", "Shop", "+30m"}, oneNote);
}

void BM_Close(benchmark::State& state) {
    runVerb(state, {"close", "Shop"}, oneNote);
}

} // namespace

BENCHMARK(BM_Help)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_New)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Set)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Remind)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Close)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
