#pragma once

#include "noteview/NoteTitleBar.h"
#include "noteview/NoteViewModel.h"
#include "noteview/StickyNoteView.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/ManualClock.h"
#include "platform/gui/DesktopSettings.h"
#include "store/AppSettings.h"
#include "store/VaultManager.h"
#include "support/FakeNoteWindowServices.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A vault folder with its settings file, a store over it, the window services' fake over the
// store, a manual clock, fixed desktop settings and no compositor. Views get hooks that record
// their calls and give every popover a label as content.
class NoteViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(vaultPath()));
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        m_previousDesktop = DesktopSettings::install(&desktop);
        m_previousQuery = VisualEffectBlur::setCompositorQuery([this] { return compositor; });
    }

    void TearDown() override {
        services.reset();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VisualEffectBlur::setCompositorQuery(std::move(m_previousQuery));
        DesktopSettings::install(m_previousDesktop);
    }

    QString vaultPath() const { return m_dir.path() + QStringLiteral("/Notes"); }
    QString pathOf(const QString& name) const { return vaultPath() + u'/' + name; }
    QByteArray fileOf(const QString& name) const { return TestFiles::bytesOf(pathOf(name)); }

    // A note file as another program would write it.
    void writeNote(const QString& name, const QString& title, const QString& body,
                   const QByteArray& header = {}) {
        TestFiles::put(pathOf(name),
                       "---\ntitle: \"" + title.toUtf8() +
                           "\"\ncreated: 2026-03-01T09:00:00Z\nposition_x: 100.0\nposition_y: "
                           "300.0\nsize_width: 280.0\nsize_height: 200.0\n" +
                           header + "---\n\n" + body.toUtf8());
    }

    // Builds the store and the services over the folder as it is now.
    void openStore() {
        store = std::make_unique<VaultManager>(true);
        services = std::make_unique<FakeNoteWindowServices>(*store, clock);
        services->hooks = recordingHooks();
    }

    // Opens the note's window (the store first, when there is none) and lets it settle.
    StickyNoteView& open(const QString& name) {
        if (!store)
            openStore();
        const Note* found = nullptr;
        for (const Note& n : store->notes()) {
            if (n.filename == name)
                found = &n;
        }
        EXPECT_NE(found, nullptr) << name.toStdString();
        services->showWindow(found ? *found : Note::make({.filename = name}));
        settle();
        StickyNoteView* view = services->view(name);
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // Opens the note's window and makes no window key, as when another app is in front.
    StickyNoteView& openResigned(const QString& name) {
        StickyNoteView& view = open(name);
        QApplication::setActiveWindow(nullptr);
        settle();
        EXPECT_FALSE(view.isKeyWindow());
        return view;
    }

    // Runs what the event loop and the clock have due now.
    void settle() {
        QCoreApplication::processEvents();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs time forward, letting the event loop turn as it goes.
    void advance(Clock::Milliseconds step) {
        clock.advance(step);
        QCoreApplication::processEvents();
    }

    StickyNoteView::Hooks recordingHooks() {
        StickyNoteView::Hooks hooks;
        hooks.shareNote = [this](StickyNoteView& v) {
            hookCalls << QStringLiteral("share:") + v.viewModel().filename();
        };
        hooks.dismissAlarm = [this](StickyNoteView&) { hookCalls << QStringLiteral("dismiss"); };
        hooks.installAlarmKeyMonitor = [this](StickyNoteView& v) {
            hookCalls << QStringLiteral("installAlarmKeyMonitor");
            v.alarmKeyMonitor = std::make_unique<QObject>();
        };
        hooks.removeAlarmKeyMonitor = [this](StickyNoteView& v) {
            if (v.alarmKeyMonitor) {
                hookCalls << QStringLiteral("removeAlarmKeyMonitor");
                v.alarmKeyMonitor.reset();
            }
        };
        hooks.popoverContent = [](StickyNoteView&, NotePopoverKind kind) {
            auto label = std::make_unique<QLabel>(QString::number(int(kind)));
            label->setFixedSize(120, 40);
            return std::unique_ptr<QWidget>(std::move(label));
        };
        return hooks;
    }

    ScopedSettingsFile settings;

private:
    QTemporaryDir m_dir;
    DesktopSettings* m_previousDesktop = nullptr;
    VisualEffectBlur::CompositorQuery m_previousQuery;

protected:
    // Qt's offscreen platform says so for every window shown, and for popups.
    TestEnvironment::ExpectedWarning sizeHints{QStringLiteral("propagateSizeHints")};
    TestEnvironment::ExpectedWarning popups{
        QStringLiteral("This plugin does not support (raise|setting window masks|grabbing)")};
    ManualClock clock;
    DesktopSettings desktop;
    bool compositor = false;
    QStringList hookCalls;
    std::unique_ptr<VaultManager> store;
    std::unique_ptr<FakeNoteWindowServices> services;
};
