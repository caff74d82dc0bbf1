// Loading a vault of 10,000 notes of about 1 KB against a plain loop that reads the same files,
// and one save with its merge check. Run from the build tree:
//     bench/bench_vault --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int noteCount = 10'000;

QByteArray noteText(int i) {
    QByteArray text =
        "---\ntitle: \"Note " + QByteArray::number(i) +
        "\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: " + QByteArray::number(100 + i % 700) +
        ".0\nposition_y: " + QByteArray::number(200 + i % 500) +
        ".0\nsize_width: 280.0\nsize_height: 200.0\npinned: false\nopen: "
        "false\ncollapsed: false\ncolor: yellow\nopacity: 0.85\n---\n\n# Note " +
        QByteArray::number(i) + "\n\n";
    for (int line = 0; text.size() < 1000; ++line)
        text += "- item " + QByteArray::number(line) + " of the list, with #tag" +
                QByteArray::number(line % 7) + " and some words to read\n";
    return text;
}

// One generated vault for the whole run, with distinct modification times.
const QString& vaultFolder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        const qint64 base = 1'770'000'000;
        for (int i = 0; i < noteCount; ++i) {
            const QString path = dir.path() + QStringLiteral("/Note %1.md").arg(i);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(noteText(i));
            f.close();
            const timespec times[2] = {{base + i, 0}, {base + i, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        }
        return true;
    }();
    static const QString path = made ? dir.path() : QString();
    return path;
}

void useVault() {
    static QTemporaryDir settingsDir;
    AppSettings::useFile(settingsDir.path() + QStringLiteral("/Pinwhistle.conf"));
    AppSettings::setValue(SettingsKey::vaultPath, vaultFolder());
}

// The anchor: one thread lists the folder and reads every note file whole.
void BM_PlainReadLoop(benchmark::State& state) {
    const QByteArray folder = QFile::encodeName(vaultFolder());
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        qint64 total = 0;
        DIR* dir = ::opendir(folder.constData());
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name.size() < 4 || name.substr(name.size() - 3) != ".md")
                continue;
            const int fd = ::openat(dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                total += n;
            ::close(fd);
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first load as the app does it at launch: choose the folder, read and parse every note,
// sort the list and start watching.
void BM_VaultFirstLoad(benchmark::State& state) {
    useVault();
    std::optional<VaultManager> manager;
    for (auto _ : state) {
        manager.emplace(true);
        if (manager->notes().size() != noteCount)
            state.SkipWithError("not every note was loaded");
        // The store's teardown is not part of the load.
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VaultFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader's share of the load: one note of about 1 KB parsed from text in memory.
void BM_ParseOneNote(benchmark::State& state) {
    const QString text = QString::fromUtf8(noteText(42));
    const VaultManager::FileAttributes attributes{QDateTime::currentDateTimeUtc(),
                                                  QDateTime::currentDateTimeUtc()};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VaultManager::note(text, QStringLiteral("Note 42.md"), attributes));
}
BENCHMARK(BM_ParseOneNote)->Unit(benchmark::kMicrosecond);

// One save of a note in the 10,000-note vault: the merge check (the file's stamp against the
// ledger), the front matter, the atomic write with its two flushes, and the list update.
void BM_SaveOneNote(benchmark::State& state) {
    useVault();
    VaultManager manager(true);
    Note note = manager.notes().first();
    const QString content = note.content;
    int i = 0;
    for (auto _ : state) {
        note.content = content + QString::number(++i % 2);
        manager.saveNote(note);
    }
    note.content = content;
    manager.saveNote(note);
}
BENCHMARK(BM_SaveOneNote)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DiagnosticLog::shared().setEchoEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (vaultFolder().isEmpty())
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
