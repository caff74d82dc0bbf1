// The app's start with fifty open notes of about 1 KB: from the fork to the fiftieth note
// window mapped (MapNotify on the root, watched before the fork, nothing asked of the server
// while waiting), and the resident memory 3 s later. The same-run anchor is a bare Qt program
// mapping fifty frameless text windows (bench_frameless_windows).
//   scripts/with-display build/bench/bench_app_start
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int windowCount = 50;

const std::string noteBody =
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
    "---\n"
    "Back on Sunday evening; someone water the tomatoes. #trip #summer\n";

// A home of its own: settings naming a vault of fifty notes marked open, at spread frames.
struct Home {
    fs::path root;
    fs::path vault;
    fs::path text;

    Home() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/pinwhistle-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        vault = root / "vault";
        fs::create_directories(vault);
        fs::create_directories(root / "config/brindlemoss");
        fs::create_directories(root / "runtime");
        // The XDG base directory rules ask for a runtime directory that its owner alone can
        // access.
        fs::permissions(root / "runtime", fs::perms::owner_all);
        // The place matches the XDG_CONFIG_HOME that environment() sets. The temporary stream
        // closes at the end of the statement, so the settings are on disk before a program starts.
        std::ofstream(root / "config/brindlemoss/Pinwhistle.conf")
            << "[General]\nvaultPath=" << vault.string()
            << "\nonboardingCompleted=true\nshowTrigger=false\n";
        for (int i = 0; i < windowCount; ++i) {
            const std::string name = "Note " + std::to_string(i);
            // Origins bottom-up on a 900-point screen: rows from the top.
            const int x = 20 + (i % 10) * 130;
            // Note 0 gets y = 900 - 40 - 200 = 660 and note 49, in row 4, gets 900 - 680 - 200 =
            // 20. Steps of 130 and 160 are smaller than the 280 by 200 notes, so neighbours
            // overlap.
            const int y = 900 - (40 + (i / 10) * 160) - 200;
            std::ofstream(vault / (name + ".md"))
                << "---\ntitle: \"" << name << "\"\ncreated: 2026-01-05T08:00:00Z\n"
                << "position_x: " << x << "\nposition_y: " << y
                << "\nsize_width: 280\nsize_height: 200\npinned: false\nopen: true\n"
                << "collapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n"
                << noteBody;
        }
        text = root / "note.txt";
        std::ofstream(text) << noteBody;
    }
    ~Home() { fs::remove_all(root); }

    // The parent's variables with the home, configuration and runtime folders replaced.
    // QT_QPA_PLATFORM and PINWHISTLE_CLI are dropped without a successor; DISPLAY passes through,
    // so the program reaches the server that measure() watches.
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* dropped : {"HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=",
                                        "QT_QPA_PLATFORM=", "PINWHISTLE_CLI="}) {
                // A match at position 0 is a prefix test, and the "=" keeps HOME= from matching a
                // longer name. The old entry has to go: with two of one name, the child could read
                // the parent's value.
                if (entry.rfind(dropped, 0) == 0)
                    goto skip;
            }
            env.push_back(entry);
        skip:;
        }
        env.push_back("HOME=" + root.string());
        env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "runtime").string());
        return env;
    }
};

// The figures count only when ok is true; it stays false without a server connection, after a
// failed spawn or with too few windows.
struct Run {
    double seconds = 0;
    long residentKiB = 0;
    bool ok = false;
};

// Reads a line such as "VmRSS:   51200 kB": the offset 6 skips the label, and strtol passes the
// blanks and stops before the unit. Gives 0 when the file or the line is absent, as for a process
// that has ended.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Forks the program and waits for fifty new windows of the root to be mapped.
Run measure(const std::vector<std::string>& arguments, const Home& home) {
    Run run;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return run;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer, so the event mask is in force before the
    // program starts and no early window is missed. The answer is null or an error to free.
    std::free(xcb_request_check(
        c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)));

    // envp points into these strings, so they must stay in place until the spawn.
    std::vector<std::string> env = home.environment();
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path, without a search of PATH, and returns an error number,
    // with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        // A set, so a window that is unmapped and mapped again counts once.
        std::set<xcb_window_t> mapped;
        const auto deadline = start + std::chrono::seconds(20);
        while (int(mapped.size()) < windowCount && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    break;
                // Keeps the wait from taking a whole core, at the price of noticing a window some
                // 200 microseconds late.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // The top bit only marks events sent by another client; the type is in the lower
            // seven.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // Override-redirect windows, such as menus and tooltips, are not counted.
                if (map->event == root && !map->override_redirect)
                    mapped.insert(map->window);
            }
            std::free(event);
        }
        // Read before the 3 s of settling, which therefore stay out of the start time.
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.ok = int(mapped.size()) == windowCount;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // Must come before the kill, as an ended process has no resident size to read. The waitpid
        // after it keeps this program from overlapping the next run.
        run.residentKiB = residentKiB(pid);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    xcb_disconnect(c);
    return run;
}

fs::path besideThisProgram(const char* name) {
    // Resolved from the running executable, so the working directory does not matter.
    return fs::canonical("/proc/self/exe").parent_path() / name;
}

// One Home serves all iterations and is removed on return. The memory reported is that of the last
// run.
void report(benchmark::State& state, const std::vector<std::string>& arguments) {
    const Home home;
    long resident = 0;
    for (auto _ : state) {
        const Run run = measure(arguments, home);
        if (!run.ok) {
            state.SkipWithError("not every window was mapped");
            return;
        }
        // Hands over the measured span as the iteration's time, leaving out the spawn's
        // preparation, the settling and the shutdown.
        state.SetIterationTime(run.seconds);
        resident = run.residentKiB;
    }
    state.counters["resident_MiB"] = double(resident) / 1024.0;
}

void BM_AppStartFiftyOpenNotes(benchmark::State& state) {
    report(state, {PW_APP_PATH});
}

void BM_AnchorFiftyFramelessWindows(benchmark::State& state) {
    // This Home only supplies the text file and must outlive the call; report() makes another for
    // the environment.
    const Home home;
    report(state, {besideThisProgram("bench_frameless_windows").string(), home.text.string()});
}

} // namespace

// Medians of eight whole-process runs each.
BENCHMARK(BM_AnchorFiftyFramelessWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);
// Each repetition calls the function anew, so every one starts from a freshly written Home.
BENCHMARK(BM_AppStartFiftyOpenNotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
