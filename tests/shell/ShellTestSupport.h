#pragma once

#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeGlobalKeyGrabs.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/Updater.h"
#include "shell/AppDelegate.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// An updater that records its checks and the flag; a check runs the session's callbacks as
// the real one does, the box closed at once.
class RecordingUpdater final : public Updater {
public:
    explicit RecordingUpdater(bool start)
        : m_started(start) {}
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { m_automatic = enabled; }
    void checkForUpdates() override {
        ++checks;
        emit willShowModalAlert();
        depthDuringAlert = alertDepth ? alertDepth() : -1;
        emit didFinishShowingModalAlert();
        emit willFinishUpdateSession();
    }
    bool isStarted() const override { return m_started; }

    int checks = 0;
    int depthDuringAlert = -1;
    std::function<int()> alertDepth;

private:
    bool m_started;
    bool m_automatic = true;
};

// The composition root in this process over a vault folder, a settings file, a clock and a
// notification center of the test's own; the desktop is light and still.
class AppDelegateFixture : public ::testing::Test {
    QTemporaryDir m_dir; // first: outlives the store watching it

protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(vaultPath()));
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        // As in a settled installation: the trigger's one-time hint and the welcome notes are
        // behind it; the tests of those clear the flags.
        AppSettings::setValue(AppSettings::OtherKey::triggerHintShown, true);
        AppSettings::setValue(AppSettings::OtherKey::welcomeNotesSeeded, true);
        m_previousDesktop = DesktopSettings::install(&desktop);
        const QStringList before = logLines();
        m_logMark = before.isEmpty() ? QString() : before.last();
    }
    void TearDown() override {
        app.reset();
        DesktopSettings::install(m_previousDesktop);
    }

    AppDelegate::Services services() {
        AppDelegate::Services s;
        s.clock = &clock;
        s.notifications = &notifications;
        s.windowServices = windowServices;
        s.screens = &screens;
        s.configureReminders = [this](ReminderManager::Services& reminders) {
            reminders.sounds = &sounds;
            reminders.useDesktopNotifications = false;
        };
        s.runHarness = [this](DeveloperHarness::Kind kind) { harnessesRun.push_back(kind); };
        s.makeUpdater = [this](bool start) {
            auto made = std::make_unique<RecordingUpdater>(start);
            updater = made.get();
            return made;
        };
        s.keyGrabs = &keyGrabs;
        s.accessibility = &accessibility;
        s.runAlert = [this](QMessageBox& box) -> QAbstractButton* {
            QStringList buttons;
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            alerts.push_back(
                {box.windowTitle(), box.text(), box.informativeText(), box.icon(), buttons});
            if (duringAlert)
                duringAlert();
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == alertAnswer)
                    return button;
            }
            return nullptr;
        };
        s.sendDiagnostics = [this] { ++diagnosticsSent; };
        s.sounds = &sounds;
        if (withoutStore)
            s.makeVaultManager = [] { return std::unique_ptr<VaultManager>(); };
        return s;
    }

    AppDelegate& start() {
        app = std::make_unique<AppDelegate>(services());
        app->applicationDidFinishLaunching();
        return *app;
    }

    QString vaultPath() const { return m_dir.path() + QStringLiteral("/Notes"); }
    QString pathOf(const QString& name) const { return vaultPath() + u'/' + name; }
    QStringList noteFiles() const {
        return QDir(vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    }
    void putNote(const QString& name, const QByteArray& header, const QByteArray& body = {}) {
        TestFiles::put(pathOf(name), "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                         "\"\ncreated: 2026-01-05T08:00:00Z\n" + header +
                                         "---\n\n" + body);
    }

    static QStringList logLines() {
        QStringList lines = DiagnosticLog::shared().snapshot().split(u'\n');
        lines.removeAll(QString());
        return lines;
    }
    // The messages logged since the fixture began, "[category] message".
    QStringList logged() const {
        QStringList messages;
        const QStringList lines = logLines();
        const qsizetype mark = m_logMark.isEmpty() ? -1 : lines.lastIndexOf(m_logMark);
        for (qsizetype i = mark + 1; i < lines.size(); ++i)
            messages << lines[i].section(u' ', 1);
        return messages;
    }

    ScopedSettingsFile settings;
    // Qt's tray icon looks for the X11 tray's signal, which the offscreen platform lacks.
    TestEnvironment::ExpectedWarning noTrayHere{QStringLiteral("systemTrayWindowChanged")};
    DesktopSettings desktop;
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 42))};
    NotificationCenter notifications;
    std::vector<DeveloperHarness::Kind> harnessesRun;
    WindowServices* windowServices = nullptr; // the platform's when none
    FakeDesktopScreens screens;
    FakeSoundPlayer sounds;
    bool withoutStore = false;
    RecordingUpdater* updater = nullptr;
    // Global key grabs and the permission for them: not trusted, as offscreen, until a test
    // says otherwise.
    FakeGlobalKeyGrabs keyGrabs;
    AccessibilityPermission accessibility;
    // Every alert the app ran (title, message, informative text), answered with the button of
    // this text (none: closed); `duringAlert` runs while it is up.
    struct Alert {
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons; // in the box's order
    };
    std::vector<Alert> alerts;
    QString alertAnswer;
    std::function<void()> duringAlert;
    int diagnosticsSent = 0;
    std::unique_ptr<AppDelegate> app;

private:
    DesktopSettings* m_previousDesktop = nullptr;
    QString m_logMark;
};
