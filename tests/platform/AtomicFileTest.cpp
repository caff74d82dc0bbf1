#include "platform/AtomicFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path() + QStringLiteral("/vault"); }
    QString outside() const { return m_dir.path() + QStringLiteral("/outside"); }
    QString inVault(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }

    static void put(const QString& path, const QByteArray& bytes) { TestFiles::put(path, bytes); }
    static QByteArray bytesOf(const QString& path) { return TestFiles::bytesOf(path); }
    QStringList entries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, WritesTheBytesAndLeavesNoTemporaryFile) {
    const auto written = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "hello\n");
    ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "hello\n");
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
    // The recorded stamp is that of the file now in place.
    EXPECT_EQ(written.stamp, FileSystem::status(inVault("Plan.md")).stamp);
}

TEST_F(AtomicFileTest, ReplacingKeepsTheFilesPermissions) {
    put(inVault("Plan.md"), "old");
    ASSERT_TRUE(QFile::setPermissions(inVault("Plan.md"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "new").result.ok);
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(inVault("Plan.md")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
    const QString target = outside() + QStringLiteral("/secret.md");
    put(target, "outside stays");
    ASSERT_TRUE(QFile::link(target, inVault("Plan.md")));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "inside").result.ok);
    EXPECT_EQ(bytesOf(target), "outside stays");
    EXPECT_FALSE(QFileInfo(inVault("Plan.md")).isSymLink());
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "inside");
}

TEST_F(AtomicFileTest, ADanglingLinkCreatesNothingWhereItPoints) {
    const QString target = outside() + QStringLiteral("/created.md");
    ASSERT_TRUE(QFile::link(target, inVault("Plan.md")));
    ASSERT_TRUE(AtomicFile::write(folder(), QStringLiteral("Plan.md"), "inside").result.ok);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "inside");
}

TEST_F(AtomicFileTest, CreatingNewRefusesAnyExistingItem) {
    put(inVault("Plan.md"), "theirs");
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/nothing"), inVault("Link.md")));
    for (const QString& name : {QStringLiteral("Plan.md"), QStringLiteral("Link.md")}) {
        const auto written =
            AtomicFile::write(folder(), name, "ours", AtomicFile::Placement::createNew);
        EXPECT_FALSE(written.result.ok) << name.toStdString();
        EXPECT_EQ(written.result.errorCode, EEXIST);
    }
    EXPECT_EQ(bytesOf(inVault("Plan.md")), "theirs");
    EXPECT_TRUE(QFileInfo(inVault("Link.md")).isSymLink());
    EXPECT_EQ(entries().size(), 2);
}

TEST_F(AtomicFileTest, CreatingNewWritesAFreeName) {
    const auto written = AtomicFile::write(folder(), QStringLiteral("New.md"), "x",
                                           AtomicFile::Placement::createNew);
    ASSERT_TRUE(written.result.ok) << written.result.error.toStdString();
    EXPECT_EQ(entries(), QStringList{"New.md"});
}

TEST_F(AtomicFileTest, AFolderAtTheNameFailsAndLeavesNothingBehind) {
    ASSERT_TRUE(QDir().mkpath(inVault("Plan.md")));
    const auto written = AtomicFile::write(folder(), QStringLiteral("Plan.md"), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, EISDIR);
    EXPECT_TRUE(written.result.error.contains(QStringLiteral("Plan.md")));
    EXPECT_EQ(entries(), QStringList{"Plan.md"});
}

TEST_F(AtomicFileTest, AFileWhereTheFolderShouldBeFails) {
    put(m_dir.path() + QStringLiteral("/notafolder"), "file");
    const auto written = AtomicFile::write(m_dir.path() + QStringLiteral("/notafolder"),
                                           QStringLiteral("a.md"), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, ENOTDIR);
    EXPECT_FALSE(written.result.error.isEmpty());
}

struct NameRow {
    const char* name;
    const char* fileName;
};
void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.name;
}

class AtomicFileNameTest : public AtomicFileTest, public ::testing::WithParamInterface<NameRow> {};

TEST_P(AtomicFileNameTest, NamesThatLeaveTheFolderAreRefused) {
    const auto written = AtomicFile::write(folder(), QString::fromUtf8(GetParam().fileName), "x");
    EXPECT_FALSE(written.result.ok);
    EXPECT_EQ(written.result.errorCode, EINVAL);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(QDir(outside()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, AtomicFileNameTest,
                         ::testing::Values(NameRow{"parent_segment", "../outside/x.md"},
                                           NameRow{"sub_path", "sub/x.md"},
                                           NameRow{"absolute", "/tmp/x.md"}, NameRow{"empty", ""},
                                           NameRow{"dot", "."}, NameRow{"dot_dot", ".."}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
