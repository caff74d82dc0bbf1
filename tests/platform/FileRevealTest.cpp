#include "platform/FileReveal.h"

#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using TestEnvironment::waitUntil;

// Stands for the desktop's file manager on a private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownItems;
    std::optional<QString> startupId;

public slots:
    void ShowItems(const QStringList& uris, const QString& id) {
        shownItems = uris;
        startupId = id;
    }
};

class FileRevealTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isValid()); }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-service"));
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(m_bus.address(), name);
    }

    PrivateBus m_bus;
};

TEST_F(FileRevealTest, TheFileManagerIsAskedToShowTheFile) {
    QDBusConnection service = connect(QStringLiteral("reveal-service"));
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FileManagerRevealer revealer(connect(QStringLiteral("reveal-client")));
    int fallbacks = 0;
    revealer.openFolder = [&](const QString&) { ++fallbacks; };
    revealer.reveal(QStringLiteral("/home/u/Notes/Trip plan.md"));
    ASSERT_TRUE(waitUntil([&] { return manager.startupId.has_value(); }));
    EXPECT_EQ(manager.shownItems, QStringList{"file:///home/u/Notes/Trip%20plan.md"});
    EXPECT_EQ(*manager.startupId, "");
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(FileRevealTest, WithoutAFileManagerTheFolderIsOpened) {
    FileManagerRevealer revealer(connect(QStringLiteral("reveal-client")));
    QStringList opened;
    revealer.openFolder = [&](const QString& folder) { opened << folder; };
    revealer.reveal(QStringLiteral("/home/u/Notes/a.md"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"/home/u/Notes"});
}

TEST(FileRevealNoBusTest, WithoutABusTheFolderIsOpenedAtOnce) {
    FileManagerRevealer revealer(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("reveal-nobus")));
    QStringList opened;
    revealer.openFolder = [&](const QString& folder) { opened << folder; };
    revealer.reveal(QStringLiteral("/n/a.md"));
    EXPECT_EQ(opened, QStringList{"/n"});
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-nobus"));
}

} // namespace

#include "FileRevealTest.moc"
