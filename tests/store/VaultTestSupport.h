#pragma once

#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/FileWatcher.h"
#include "store/VaultManager.h"
#include "store/VaultSync.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

// A vault folder of its own, a settings file naming it, and a store over both; notifications
// of the store are recorded, and the log lines written since the fixture began can be read.
class VaultFixture : public ::testing::Test {
    // First, so that the folder outlives the store watching it.
    QTemporaryDir m_dir;

protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(vaultPath()));
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        m_logMark = lastLogLine();
        m_changedToken = NotificationCenter::defaultCenter().addObserver(
            VaultManager::externalChangesNotification, [this](const Notification& n) {
                changes.push_back(VaultSync::fromUserInfo(n.userInfo));
            });
        m_failedToken = NotificationCenter::defaultCenter().addObserver(
            VaultManager::saveFailedNotification,
            [this](const Notification& n) { failures.push_back(n); });
    }

    // Builds the store (setting up the vault, loading it and starting the watcher).
    VaultManager& open() {
        manager = std::make_unique<VaultManager>(true);
        QObject::connect(manager.get(), &VaultManager::isLoadingChanged, manager.get(), [this] {
            if (manager->isLoading()) {
                ++reloadStarts;
                if (duringReload)
                    std::exchange(duringReload, {})();
            }
        });
        return *manager;
    }

    QString vaultPath() const { return m_dir.path() + QStringLiteral("/Notes"); }
    QString pathOf(const QString& name) const { return vaultPath() + u'/' + name; }

    // Writes as an editor does: a temporary file renamed over the name.
    void writeExternally(const QString& name, const QByteArray& bytes) const {
        const QString temp = vaultPath() + QStringLiteral("/.~") + name;
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(),
                           QFile::encodeName(pathOf(name)).constData()),
                  0);
    }
    void writeInPlace(const QString& name, const QByteArray& bytes,
                      QIODevice::OpenMode mode = QIODevice::WriteOnly) const {
        QFile f(pathOf(name));
        ASSERT_TRUE(f.open(mode));
        f.write(bytes);
    }
    QByteArray bytesOf(const QString& name) const {
        QFile f(pathOf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static void setModified(const QString& path, qint64 secondsSinceEpoch) {
        const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    static QByteArray noteFile(const QString& title, const QString& body,
                               const QByteArray& extraHeader = {}) {
        return "---\ntitle: \"" + title.toUtf8() +
               "\"\ncreated: 2026-03-01T09:00:00Z\npinned: false\nopen: true\ncollapsed: "
               "false\ncolor: yellow\nopacity: 0.85\n" +
               extraHeader + "---\n\n" + body.toUtf8();
    }

    const Note* find(const QString& filename) const {
        for (const Note& n : manager->notes()) {
            if (n.filename == filename)
                return &n;
        }
        return nullptr;
    }
    QStringList filenames() const {
        QStringList names;
        for (const Note& n : manager->notes())
            names << n.filename;
        return names;
    }

    // Every event so far has been handled: the watcher has nothing waiting and no reload runs.
    bool settled() const {
        return !manager->isLoading() &&
               (!manager->fileWatcher() || manager->fileWatcher()->isQuiet());
    }
    // Waits for a reload to start after `startsBefore` and for everything to settle.
    bool waitForReload(int startsBefore) {
        return TestEnvironment::waitUntil([&] { return reloadStarts > startsBefore && settled(); },
                                          std::chrono::seconds(5));
    }

    QStringList logSinceStart() const {
        const QStringList lines = DiagnosticLog::shared().snapshot().split(u'\n');
        const qsizetype mark = m_logMark.isEmpty() ? -1 : lines.lastIndexOf(m_logMark);
        QStringList since = lines.mid(mark + 1);
        since.removeAll(QString());
        return since;
    }
    bool logged(const QString& message) const {
        for (const QString& line : logSinceStart()) {
            if (line.endsWith(QStringLiteral("[vault] ") + message))
                return true;
        }
        return false;
    }
    int loggedContaining(const QString& part) const {
        int n = 0;
        for (const QString& line : logSinceStart())
            n += line.contains(part) ? 1 : 0;
        return n;
    }

    ScopedSettingsFile settings;
    std::unique_ptr<VaultManager> manager;
    std::vector<VaultSync::ExternalChanges> changes;
    std::vector<Notification> failures;
    int reloadStarts = 0;
    // Run once, right after the next reload has started and before its result is back.
    std::function<void()> duringReload;

private:
    static QString lastLogLine() {
        const QStringList lines = DiagnosticLog::shared().snapshot().split(u'\n');
        return lines.isEmpty() ? QString() : lines.last();
    }

    QString m_logMark;
    NotificationCenter::Token m_changedToken;
    NotificationCenter::Token m_failedToken;
};
