// The palette's work per keystroke over a generated vault of 10,000 notes of about 1 KB: the
// search-mode refresh on the main thread, the browse ranking with a query that only the body
// test can answer (so every body is searched), and the body search of a worker; against one
// thread scanning the same bodies for the same word, plain and case-sensitive. Before timing,
// the fast paths are checked against the rules written out plainly over the whole vault.
// Run from the build tree:
//     bench/bench_palette --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "palette/SearchState.h"
#include "platform/ManualClock.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"

#include "ReferenceRanking.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>

namespace {

constexpr int noteCount = 10'000;
// In one body line of every hundredth note, and in no title or tag.
const QString word = QStringLiteral("quartz");

const char* const vocabulary[] = {
    "the",    "milk",  "meeting", "plan",     "notes",  "call",  "project", "review",
    "draft",  "ideas", "garden",  "tomorrow", "budget", "email", "report",  "design",
    "friday", "bring", "tickets", "station",  "café",   "naïve", "Zürich",  "colour",
    "list",   "of",    "and",     "with",     "before", "after", "lunch",   "weekly"};

QByteArray noteText(int i, std::mt19937& random) {
    std::uniform_int_distribution<int> pick(0, int(std::size(vocabulary)) - 1);
    const auto sentence = [&](int words) {
        QByteArray line;
        for (int w = 0; w < words; ++w)
            line += QByteArray(w ? " " : "") + vocabulary[pick(random)];
        return line;
    };
    QByteArray body = "# " + sentence(3) + " " + QByteArray::number(i) + "\n\n";
    for (int line = 0; body.size() < 950; ++line) {
        switch (line % 4) {
        case 0:
            body += "- [ ] " + sentence(6) + "\n";
            break;
        case 1:
            body += sentence(12) + ". #tag" + QByteArray::number(line % 7) + "\n";
            break;
        case 2:
            body += "  - " + sentence(8) + "\n";
            break;
        default:
            body += (i % 100 == 7 && line == 7 ? "a " + word.toUtf8() + " clock, " : "") +
                    sentence(10) + "\n";
        }
    }
    if (i % 200 == 3)
        body += "trip to İstanbul\n"; // a line that lower-cases longer
    return "---\ntitle: \"" + sentence(2) + " " + QByteArray::number(i) +
           "\"\ncreated: 2026-03-01T09:00:00Z\npinned: false\nopen: false\ncollapsed: "
           "false\ncolor: yellow\nopacity: 0.85\n---\n\n" +
           body;
}

struct Vault {
    QTemporaryDir folder;
    QTemporaryDir settings;
    std::unique_ptr<VaultManager> manager;
};

Vault& vault() {
    static Vault v = [] {
        Vault made;
        std::mt19937 random(2026);
        for (int i = 0; i < noteCount; ++i) {
            QFile f(made.folder.path() + QStringLiteral("/Note %1.md").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(noteText(i, random));
        }
        AppSettings::useFile(made.settings.path() + QStringLiteral("/Pinwhistle.conf"));
        AppSettings::setValue(SettingsKey::vaultPath, made.folder.path());
        made.manager = std::make_unique<VaultManager>(true);
        return made;
    }();
    return v;
}

const QList<Note>& notes() {
    return vault().manager->notes();
}

// The fast paths give exactly what the rules give, for the words timed here and a few more.
bool fastPathsAgree() {
    for (const QString& query :
         {word, QStringLiteral("Milk"), QStringLiteral("i"), QStringLiteral("café"),
          QStringLiteral("tag3"), QStringLiteral(" of ")}) {
        const QString pattern = query.toLower();
        for (const Note& note : notes()) {
            if (SearchState::score(note, pattern) != ReferenceRanking::score(note, pattern)) {
                std::fprintf(stderr, "score differs for %s in %s\n", qPrintable(query),
                             qPrintable(note.filename));
                return false;
            }
        }
        if (!sameInEveryField(SearchState::rankedNotes(notes(), query),
                              ReferenceRanking::ranked(notes(), query))) {
            std::fprintf(stderr, "ranking differs for %s\n", qPrintable(query));
            return false;
        }
        const QList<GrepResult> fast = SearchState::grepMatches(query, notes());
        const std::vector<ReferenceRanking::Line> plain = ReferenceRanking::grep(query, notes());
        bool same = qsizetype(plain.size()) == fast.size();
        for (qsizetype i = 0; same && i < fast.size(); ++i) {
            same = plain[size_t(i)] ==
                   ReferenceRanking::Line{fast[i].note.filename, fast[i].lineNumber,
                                          fast[i].lineContent, fast[i].matchRange};
        }
        if (!same) {
            std::fprintf(stderr, "body search differs for %s\n", qPrintable(query));
            return false;
        }
    }
    return true;
}

// The anchor: one thread looks for the word in every body, as typed.
void BM_AnchorPlainScan(benchmark::State& state) {
    const QList<Note>& all = notes();
    for (auto _ : state) {
        int found = 0;
        for (const Note& note : all)
            found += note.content.contains(word) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AnchorPlainScan)->Unit(benchmark::kMillisecond);

// A keystroke in search mode: the refresh on the main thread (commands, the title scan, the
// start of the body search, which runs elsewhere).
void BM_SearchRefresh(benchmark::State& state) {
    ManualClock clock;
    SearchState model(*vault().manager, clock);
    model.setBodySearchRunner([](std::function<void()>) {});
    bool other = false;
    for (auto _ : state) {
        model.setSearchText(other ? word : word.left(5));
        other = !other;
        clock.advance(SearchState::refreshDelay);
    }
}
BENCHMARK(BM_SearchRefresh)->Unit(benchmark::kMillisecond);

// A keystroke in browse mode: every note ranked on the main thread, each reaching the body.
void BM_BrowseRanking(benchmark::State& state) {
    const QList<Note>& all = notes();
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchState::rankedNotes(all, word));
}
BENCHMARK(BM_BrowseRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same grading on the calling thread alone, for comparison with the anchor's one thread.
void BM_BrowseScoresOnOneThread(benchmark::State& state) {
    const QList<Note>& all = notes();
    const QString pattern = word.toLower();
    for (auto _ : state) {
        int scored = 0;
        for (const Note& note : all)
            scored += SearchState::score(note, pattern).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(scored);
    }
}
BENCHMARK(BM_BrowseScoresOnOneThread)->Unit(benchmark::kMillisecond);

// The body search of a keystroke, as its worker runs it.
void BM_BodySearch(benchmark::State& state) {
    const QList<Note>& all = notes();
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchState::grepMatches(word, all));
}
BENCHMARK(BM_BodySearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DiagnosticLog::shared().setEchoEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (notes().size() != noteCount) {
        std::fprintf(stderr, "the generated vault did not load\n");
        return 2;
    }
    if (!fastPathsAgree())
        return 3;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
