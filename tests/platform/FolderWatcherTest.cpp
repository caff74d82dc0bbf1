/*
 * Tests FolderWatcher on two levels. The collect tests feed it hand-built inotify records and look
 * at the Batch it fills, so they need neither a folder nor an event loop. The fixture tests start
 * a watcher on a temporary folder, change files there and spin in waitUntil until onBatch has
 * appended the expected batches to a shared vector. The last tests cover a start that fails and a
 * watcher destroyed from inside its own callback.
 */
#include "platform/FolderWatcher.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

using TestEnvironment::waitUntil;

// Builds the bytes of one inotify record: the fixed header, then the padded name. Without a name
// the watch descriptor is -1, which is how the kernel marks a queue overflow.
QByteArray event(uint32_t mask, const QByteArray& name = {}) {
    inotify_event header{};
    header.wd = name.isEmpty() ? -1 : 1;
    header.mask = mask;
    // Names are padded with NULs, as the kernel does.
    const QByteArray padded =
        name.isEmpty() ? QByteArray() : name + QByteArray(16 - name.size() % 16, '\0');
    // The length counts the padding too: "a.md" has 4 bytes, gets 12 NULs and is sent as 16. A
    // name of exactly 16 bytes would get 16 more, so at least one NUL ends it.
    header.len = uint32_t(padded.size());
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    return bytes + padded;
}

TEST(FolderWatcherCollectTest, NamesAreGatheredOnceEachInOrder) {
    FolderWatcher::Batch batch;
    FolderWatcher::collect(event(IN_CREATE, ".Plan.md.tmp") + event(IN_MODIFY, ".Plan.md.tmp") +
                               event(IN_MOVED_TO, "Plan.md") + event(IN_ATTRIB, "Trip.md"),
                           batch);
    // The second record for .Plan.md.tmp adds nothing, and the order is that of first appearance.
    EXPECT_EQ(batch.names, (QStringList{".Plan.md.tmp", "Plan.md", "Trip.md"}));
    EXPECT_FALSE(batch.everything);
}

TEST(FolderWatcherCollectTest, AnOverflowMeansEveryEntry) {
    FolderWatcher::Batch batch;
    FolderWatcher::collect(event(IN_MODIFY, "a.md") + event(IN_Q_OVERFLOW), batch);
    EXPECT_TRUE(batch.everything);
    // The flag is set beside the names; those gathered before the overflow stay in the batch.
    EXPECT_EQ(batch.names, QStringList{"a.md"});
}

TEST(FolderWatcherCollectTest, ATruncatedEventIsIgnored) {
    FolderWatcher::Batch batch;
    const QByteArray whole = event(IN_MODIFY, "a.md");
    // A whole record is 32 bytes here, 16 of header and 16 of name. The cut copy keeps 28, so its
    // header promises 16 name bytes where 12 follow.
    FolderWatcher::collect(whole + whole.left(whole.size() - 4), batch);
    EXPECT_EQ(batch.names, QStringList{"a.md"});
}

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        watcher = std::make_unique<FolderWatcher>(m_dir.path());
        // Set before start(), so the first batch already finds its receiver. The batch is stored
        // before onFirst runs, which is why a size of 1 marks the first report.
        watcher->onBatch = [this](const FolderWatcher::Batch& b) {
            batches.push_back(b);
            if (onFirst && batches.size() == 1)
                onFirst();
        };
        QString error;
        ASSERT_TRUE(watcher->start(&error)) << error.toStdString();
    }
    void write(const QString& name, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(mode));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the watcher is gone by the time the
    // temporary folder is deleted.
    std::unique_ptr<FolderWatcher> watcher;
    std::vector<FolderWatcher::Batch> batches;
    std::function<void()> onFirst;
};

TEST_F(FolderWatcherTest, TheFirstChangeIsReportedAndLaterOnesAreGathered) {
    // Written while the first report's interval runs, so both come in the one next report.
    onFirst = [this] {
        write(QStringLiteral("b.md"), "b");
        write(QStringLiteral("c.md"), "c");
    };
    write(QStringLiteral("a.md"), "a");
    // Waiting for quiet as well as for two batches gives an unwanted third one time to arrive
    // before the exact count is checked.
    ASSERT_TRUE(waitUntil([&] { return batches.size() >= 2 && watcher->isQuiet(); }));
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].names, QStringList{"a.md"});
    EXPECT_EQ(batches[1].names, (QStringList{"b.md", "c.md"}));
}

TEST_F(FolderWatcherTest, AppendsRenamesRemovalsAndDatesAreAllSeen) {
    write(QStringLiteral("a.md"), "a");
    // The creation of a.md has to settle first, or its batch could be taken for the result of the
    // first step.
    ASSERT_TRUE(waitUntil([&] { return !batches.empty() && watcher->isQuiet(); }));

    struct Step {
        const char* what;
        std::function<void()> act;
        QString name;
    };
    const QString a = m_dir.filePath(QStringLiteral("a.md"));
    const std::vector<Step> steps = {
        {"append", [&] { write(QStringLiteral("a.md"), "more", QIODevice::Append); }, "a.md"},
        {"date",
         [&] {
             // Sets access and modification time to one fixed moment; the contents stay untouched,
             // so this is a pure metadata change.
             const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
             ::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0);
         },
         "a.md"},
        {"rename", [&] { QFile::rename(a, m_dir.filePath(QStringLiteral("b.md"))); }, "b.md"},
        {"remove", [&] { QFile::remove(m_dir.filePath(QStringLiteral("b.md"))); }, "b.md"},
    };
    for (const Step& step : steps) {
        // Counted afresh for each step, so a batch left by an earlier step cannot satisfy the
        // wait.
        const std::size_t before = batches.size();
        step.act();
        ASSERT_TRUE(waitUntil([&] { return batches.size() > before && watcher->isQuiet(); }))
            << step.what;
        // Looks for the name among others because a rename touches two names, a.md and b.md, and
        // the step lists the new one.
        EXPECT_TRUE(batches.back().names.contains(step.name)) << step.what;
    }
}

TEST_F(FolderWatcherTest, RemovingTheFolderMeansEveryEntry) {
    ASSERT_TRUE(QDir(m_dir.path()).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return !batches.empty(); }));
    EXPECT_TRUE(batches.back().everything);
}

TEST(FolderWatcherStartTest, AMissingFolderFailsWithTheReason) {
    QTemporaryDir dir;
    FolderWatcher watcher(dir.filePath(QStringLiteral("missing")));
    QString error;
    EXPECT_FALSE(watcher.start(&error));
    EXPECT_FALSE(watcher.isWatching());
    // The reason begins with the system call that failed, so a caller can tell which stage of
    // starting went wrong.
    EXPECT_TRUE(error.startsWith(QStringLiteral("inotify_add_watch: "))) << error.toStdString();
}

TEST(FolderWatcherStartTest, TheWatcherMayBeDestroyedFromItsCallback) {
    QTemporaryDir dir;
    auto watcher = std::make_unique<FolderWatcher>(dir.path());
    int calls = 0;
    watcher->onBatch = [&](const FolderWatcher::Batch&) {
        // Counts before the reset, since destroying the watcher also destroys its onBatch member,
        // the callback that is running.
        ++calls;
        watcher.reset();
    };
    ASSERT_TRUE(watcher->start());
    QFile f(dir.filePath(QStringLiteral("a.md")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(waitUntil([&] { return watcher == nullptr; }));
    EXPECT_EQ(calls, 1);
}

} // namespace
