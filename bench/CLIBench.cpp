// Whole-process timings of the command line's reading verbs over a vault of 10,000 notes of
// about 1 KB, beside `cat` and `grep -ril` over the same files, and of every verb on an empty
// vault. `list` and `search` need a display: run under scripts/with-display.
//   build/bench/bench_cli --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int noteCount = 10000;
constexpr const char* searchWord = "marmalade";

const std::vector<std::string>& words() {
    static const std::vector<std::string> list{
        "apple",   "river", "window", "quiet", "paper",  "garden", "Monday", "plan",   "coffee",
        "meeting", "list",  "bread",  "call",  "review", "draft",  "travel", "ticket", "idea",
        "budget",  "house", "light",  "music", "letter", "shelf",  "orange", "winter", "stone"};
    return list;
}

struct Vaults {
    fs::path root;
    fs::path full;
    fs::path empty;
    std::vector<std::string> files;
};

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

const Vaults& vaults() {
    static const Vaults v = [] {
        Vaults made;
        made.root = fs::temp_directory_path() / ("pinwhistle-bench-" + std::to_string(::getpid()));
        made.full = made.root / "vault";
        made.empty = made.root / "empty";
        fs::create_directories(made.full);
        fs::create_directories(made.empty);
        std::mt19937 random(42);
        for (int i = 0; i < noteCount; ++i) {
            const fs::path file = made.full / ("Note " + std::to_string(i) + ".md");
            std::ofstream(file) << noteText(i, random);
            made.files.push_back(file.string());
        }
        return made;
    }();
    // Registered once the vaults exist, so that the removal runs before they are destroyed.
    static const bool removedAtExit = [] {
        return std::atexit([] { fs::remove_all(v.root); }) == 0;
    }();
    (void)removedAtExit;
    return v;
}

void runProcess(benchmark::State& state, const std::vector<std::string>& arguments) {
    vaults();
    if (!BenchProcess::runToEnd(arguments)) {
        state.SkipWithError("the command failed (is there a display?)");
        return;
    }
    for (auto _ : state)
        BenchProcess::runToEnd(arguments);
}

void BM_Cat(benchmark::State& state) {
    std::vector<std::string> arguments{"cat"};
    arguments.insert(arguments.end(), vaults().files.begin(), vaults().files.end());
    runProcess(state, arguments);
}

void BM_GrepRil(benchmark::State& state) {
    runProcess(state, {"grep", "-ril", searchWord, vaults().full.string()});
}

void BM_List(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "list", "--vault", vaults().full.string()});
}

void BM_Search(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "search", searchWord, "--vault",
                       vaults().full.string()});
}

void BM_EmptyVaultList(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "list", "--vault", vaults().empty.string()});
}

void BM_EmptyVaultSearch(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "search", searchWord, "--vault",
                       vaults().empty.string()});
}

void BM_EmptyVaultScreens(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "screens"});
}

void BM_Help(benchmark::State& state) {
    runProcess(state, {BenchProcess::commandLine(), "help"});
}

} // namespace

BENCHMARK(BM_Cat)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GrepRil)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_List)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EmptyVaultList)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EmptyVaultSearch)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EmptyVaultScreens)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Help)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
