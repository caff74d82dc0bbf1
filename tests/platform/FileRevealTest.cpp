/*
 * Checks that showing a file or folder goes to the desktop's file manager over D-Bus, and that the
 * containing folder is opened instead when there is no manager or no bus. A fake manager on a
 * private bus records the calls it gets, while the revealer speaks through a second connection, so
 * requests really cross the bus. Calls and error replies arrive later, so those tests wait for the
 * recorded effect.
 */
#include "platform/FileReveal.h"

#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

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
    QStringList shownFolders;
    // Stays empty until a call arrives, which tells no call at all from a call with an empty id.
    // The tests wait on it for that reason.
    std::optional<QString> startupId;

public slots:
    // Slots are exported by name and signature, so both must match the D-Bus method that the
    // revealer calls.
    void ShowItems(const QStringList& uris, const QString& id) {
        shownItems = uris;
        startupId = id;
    }
    void ShowFolders(const QStringList& uris, const QString& id) {
        shownFolders = uris;
        startupId = id;
    }
};

class FileRevealTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isValid()); }
    // Connection names are shared by the whole process. If one stayed registered, connectToBus
    // would hand the next test the old connection, to a bus that is gone.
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
    // The object is registered before the service name, so it can answer as soon as the name
    // appears on the bus.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FileManagerRevealer revealer(connect(QStringLiteral("reveal-client")));
    int fallbacks = 0;
    revealer.openFolder = [&](const QString&) { ++fallbacks; };
    revealer.reveal(QStringLiteral("/home/u/Notes/Trip plan.md"));
    ASSERT_TRUE(waitUntil([&] { return manager.startupId.has_value(); }));
    // The path travels as a file URL, with its space encoded as %20.
    EXPECT_EQ(manager.shownItems, QStringList{"file:///home/u/Notes/Trip%20plan.md"});
    EXPECT_EQ(*manager.startupId, "");
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(FileRevealTest, AFolderIsShownByTheFileManagerOnlyWhenItIsAFolder) {
    QDBusConnection service = connect(QStringLiteral("reveal-service"));
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("My Notes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(dir.filePath(QStringLiteral("run.sh")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FileManagerRevealer revealer(connect(QStringLiteral("reveal-client")));
    QStringList opened;
    revealer.openFolder = [&](const QString& path) { opened << path; };
    // Both refused paths come before the folder that is accepted. Neither may reach the openFolder
    // fallback, which would start whatever program handles the path.
    revealer.showFolder(file.fileName()); // a file is never handed to the default handler
    revealer.showFolder(dir.filePath(QStringLiteral("missing")));
    revealer.showFolder(folder);
    ASSERT_TRUE(waitUntil([&] { return manager.startupId.has_value(); }));
    EXPECT_EQ(manager.shownFolders,
              QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(manager.shownItems.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// The address leads to no bus, so the result is there as soon as the calls return. The missing
// path is dropped even here, and only the existing directory is opened.
TEST(FileRevealNoBusTest, WithoutABusOnlyAFolderIsOpened) {
    QTemporaryDir dir;
    FileManagerRevealer revealer(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("reveal-nobus2")));
    QStringList opened;
    revealer.openFolder = [&](const QString& folder) { opened << folder; };
    revealer.showFolder(dir.filePath(QStringLiteral("nothing")));
    revealer.showFolder(dir.path());
    EXPECT_EQ(opened, QStringList{dir.path()});
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-nobus2"));
}

// The bus works but nobody owns the file manager's name. That shows only when the call fails, so
// the fallback comes later and has to be waited for.
TEST_F(FileRevealTest, WithoutAFileManagerTheFolderIsOpened) {
    FileManagerRevealer revealer(connect(QStringLiteral("reveal-client")));
    QStringList opened;
    revealer.openFolder = [&](const QString& folder) { opened << folder; };
    revealer.reveal(QStringLiteral("/home/u/Notes/a.md"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"/home/u/Notes"});
}

// With no connection there is no reply to wait for, so the fallback has run when reveal returns.
// It gets the parent, /n for /n/a.md.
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
