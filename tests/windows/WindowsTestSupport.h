#pragma once

#include "GeometryPrinting.h"
#include "noteview/NoteViewModel.h"
#include "noteview/StickyNoteView.h"
#include "noteview/VisualEffectBlur.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "platform/gui/FakeDesktopScreens.h"
#include "platform/gui/FakeSoundPlayer.h"
#include "platform/gui/FakeWindowServices.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/VaultManager.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/WriteCounter.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// The frame a note holds (window-system coordinates); empty without one.
inline QRectF frameOf(const Note& note) {
    return note.position && note.size
               ? QRectF(note.position->x, note.position->y, note.size->width, note.size->height)
               : QRectF();
}

// A notes folder with its settings file, a store over it and a window manager over the store,
// with fake window services and screens (one 1440 × 900 screen whose visible part is
// 1440 × 875 in window-system coordinates), a manual clock and a notification center of the
// test's own.
class WindowsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(vaultPath()));
        AppSettings::setValue(SettingsKey::vaultPath, vaultPath());
        m_previousDesktop = DesktopSettings::install(&desktop);
        m_previousQuery = VisualEffectBlur::setCompositorQuery([this] { return false; });
        writes = std::make_unique<WriteCounter>(vaultPath());
    }

    void TearDown() override {
        manager.reset();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StickyPanelDots::dotsRectByNoteId.clear();
        VisualEffectBlur::setCompositorQuery(std::move(m_previousQuery));
        DesktopSettings::install(m_previousDesktop);
    }

    QString vaultPath() const { return m_dir.path() + QStringLiteral("/Notes"); }
    QString pathOf(const QString& name) const { return vaultPath() + u'/' + name; }
    QByteArray fileOf(const QString& name) const { return TestFiles::bytesOf(pathOf(name)); }

    // A note file as another program would write it; `frame` lines go into its header.
    void writeNote(const QString& name, const QByteArray& header, const QString& body = {}) {
        TestFiles::put(pathOf(name), "---\ntitle: \"" + name.chopped(3).toUtf8() +
                                         "\"\ncreated: 2026-03-01T09:00:00Z\n" + header +
                                         "---\n\n" + body.toUtf8());
    }
    static QByteArray frameLines(double x, double y, double w, double h) {
        return QStringLiteral("position_x: %1\nposition_y: %2\nsize_width: %3\nsize_height: %4\n")
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(h)
            .toUtf8();
    }

    // The store over the folder as it is now, and a window manager over it.
    void openStore() {
        store = std::make_unique<VaultManager>(true);
        manager = std::make_unique<StickyWindowManager>(
            *store, StickyWindowManager::Services{&windows, &screens, &clock, &center, std::nullopt,
                                                  &sounds});
        writes->reset();
    }

    const Note& note(const QString& name) const {
        static const Note none;
        for (const Note& n : store->notes()) {
            if (n.filename == name)
                return n;
        }
        ADD_FAILURE() << "no note " << name.toStdString();
        return none;
    }
    // The note as its file now reads.
    Note onDisk(const QString& name) const {
        return VaultManager::readNoteFile(pathOf(name))
            .parsed.value_or(VaultManager::ParsedNote{})
            .note;
    }

    StickyPanel& show(const QString& name) {
        if (!store)
            openStore();
        manager->showWindow(note(name));
        settle();
        StickyPanel* panel = manager->panel(name);
        EXPECT_NE(panel, nullptr);
        return *panel;
    }

    // A frame (window-system coordinates) that does not come from the app: as the user's move
    // or resize through the window manager arrives.
    void windowSystemMoves(StickyPanel& panel, const QRectF& frame) {
        panel.setGeometry(screens.fromWindowSystem(frame).toRect());
        settle();
    }

    void settle() {
        QCoreApplication::processEvents();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void advance(Clock::Milliseconds step) {
        clock.advance(step);
        QCoreApplication::processEvents();
    }

    static QString lastLogLines(int count) {
        const QStringList lines = DiagnosticLog::shared().snapshot().split(u'\n');
        return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
    }

    ScopedSettingsFile settings;

private:
    QTemporaryDir m_dir;
    DesktopSettings* m_previousDesktop = nullptr;
    VisualEffectBlur::CompositorQuery m_previousQuery;

protected:
    // Qt's offscreen platform says so for every window shown.
    TestEnvironment::ExpectedWarning sizeHints{QStringLiteral("propagateSizeHints")};
    TestEnvironment::ExpectedWarning offscreen{
        QStringLiteral("This plugin does not support (raise|setting window masks|grabbing|"
                       "startSystemResize|startSystemMove)")};
    ManualClock clock;
    DesktopSettings desktop;
    NotificationCenter center;
    FakeWindowServices windows;
    FakeSoundPlayer sounds;
    FakeDesktopScreens screens;
    std::unique_ptr<WriteCounter> writes;
    std::unique_ptr<VaultManager> store;
    std::unique_ptr<StickyWindowManager> manager;
};
