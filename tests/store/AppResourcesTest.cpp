/*
 * Checks how a resource name and extension turn into a file path: the main bundle is searched
 * first, then the module bundle, and the outcome is read from both the returned path and the
 * diagnostic log. The fixture points the lookup at two folders in a temporary directory and fills
 * them with small files. Those paths and the log are shared by the whole process, so the paths are
 * reset after each fixture test, and log checks look at the newest lines or compare snapshots.
 */
#include "store/AppResources.h"
#include "store/DiagnosticLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// alarm.wav lies in both bundles and click.wav in the module bundle alone, so the first shows
// which bundle wins and the second forces the fallback.
class AppResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DiagnosticLog::shared().setEchoEnabled(false);
        QDir root(dir.path());
        root.mkpath(QStringLiteral("main"));
        root.mkpath(AppResources::moduleBundleName);
        mainBundle = root.filePath(QStringLiteral("main"));
        moduleBundle = root.filePath(AppResources::moduleBundleName);
        // Must be undone by resetBundlePaths, or later tests would look in a temporary directory
        // that is already gone.
        AppResources::setBundlePathsForTesting(mainBundle, moduleBundle);
        touch(mainBundle + QStringLiteral("/alarm.wav"));
        touch(moduleBundle + QStringLiteral("/click.wav"));
        touch(moduleBundle + QStringLiteral("/alarm.wav"));
    }
    void TearDown() override {
        AppResources::resetBundlePaths();
        DiagnosticLog::shared().setEchoEnabled(true);
    }
    // Returns void because ASSERT_TRUE can't be used in a function that returns a value.
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    static int logLines() {
        const QString s = DiagnosticLog::shared().snapshot();
        return s.isEmpty() ? 0 : int(s.count(QLatin1Char('\n'))) + 1;
    }
    static QString lastLine() { return DiagnosticLog::shared().snapshot().split('\n').last(); }

    QTemporaryDir dir;
    QString mainBundle;
    QString moduleBundle;
};

TEST_F(AppResourcesTest, MainBundleFileIsFoundSilently) {
    // Gives the log a known entry, so the snapshot compared below isn't empty even when this test
    // runs alone.
    DiagnosticLog::shared().append(QStringLiteral("marker"), QStringLiteral("probe"));
    const QString before = DiagnosticLog::shared().snapshot();
    const auto found = AppResources::url(QStringLiteral("alarm"), QStringLiteral("wav"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, mainBundle + QStringLiteral("/alarm.wav"));
    EXPECT_EQ(DiagnosticLog::shared().snapshot(), before);
}

TEST_F(AppResourcesTest, ModuleBundleFallbackLogsOnEveryLookup) {
    for (int i = 0; i < 2; ++i) {
        const auto found = AppResources::url(QStringLiteral("click"), QStringLiteral("wav"));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, moduleBundle + QStringLiteral("/click.wav"));
        EXPECT_TRUE(
            lastLine().contains(QStringLiteral("[resource] click.wav fell back to the module "
                                               "resource bundle: ") +
                                *found))
            << lastLine().toStdString();
    }
}

TEST_F(AppResourcesTest, MissingResourceLogsNotFoundAndGivesNothing) {
    EXPECT_FALSE(AppResources::url(QStringLiteral("nothing"), QStringLiteral("wav")).has_value());
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral(
        "[resource] nothing.wav not found in the main bundle or the module resource bundle")));
}

// The name may carry a folder: "Symbols/xmark" with "svg" leads to Symbols/xmark.svg, here inside
// the module bundle.
TEST_F(AppResourcesTest, SubFoldersAreReachedByName) {
    QDir(moduleBundle).mkpath(QStringLiteral("Symbols"));
    touch(moduleBundle + QStringLiteral("/Symbols/xmark.svg"));
    EXPECT_TRUE(AppResources::url(QStringLiteral("Symbols/xmark"), QStringLiteral("svg")));
}

TEST_F(AppResourcesTest, BundleSnapshotNamesTheBundleAndTheSounds) {
    // With alarm.wav gone from both bundles, the snapshot has one missing sound and one found
    // through the fallback, and so covers both answers.
    QFile::remove(mainBundle + QStringLiteral("/alarm.wav"));
    QFile::remove(moduleBundle + QStringLiteral("/alarm.wav"));
    AppResources::logBundleSnapshot();
    const QStringList lines = DiagnosticLog::shared().snapshot().split('\n');
    const int n = int(lines.size());
    // The log may still hold lines from earlier tests, so the four lines are counted back from the
    // end: bundle path, the two lookups, then the summary. A sound found by fallback counts as
    // true there.
    ASSERT_GE(n, 4);
    EXPECT_TRUE(
        lines[n - 4].endsWith(QStringLiteral("[bundle] Bundle.main.bundleURL = ") + mainBundle));
    EXPECT_TRUE(lines[n - 3].contains(QStringLiteral("alarm.wav not found")));
    EXPECT_TRUE(lines[n - 2].contains(QStringLiteral("click.wav fell back")));
    EXPECT_TRUE(
        lines[n - 1].endsWith(QStringLiteral("[resource] sound files: alarm=false click=true")));
}

// Runs without the fixture and resets the paths first, because it needs the default location and
// not one set for testing.
TEST(AppResourcesDefaults, TheBuildTreeBundleSitsBesideTheExecutable) {
    AppResources::resetBundlePaths();
    EXPECT_TRUE(
        AppResources::mainBundlePath().endsWith(QStringLiteral("/share/pinwhistle/Resources")));
}

} // namespace
