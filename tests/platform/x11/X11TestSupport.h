#pragma once

#include "platform/gui/WindowServices.h"
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"
#include "support/X11Probe.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A test on this process's own X server (Xvfb + openbox): the app's side through the real
// window services, the outside view through a probe.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(PrivateDisplay::current(), nullptr);
        ASSERT_TRUE(probe.isConnected());
        services = WindowServices::create();
    }

    void TearDown() override {
        // Leave the server as the next test in this process expects it.
        windows.clear();
        if (!display().hasWindowManager())
            display().startWindowManager();
        if (display().hasCompositor())
            display().stopCompositor();
    }

    static PrivateDisplay& display() { return *PrivateDisplay::current(); }

    // A note-like top-level: frameless tool window, not shown yet.
    QWidget* note(const QRect& geometry) {
        auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        widget->setGeometry(geometry);
        widget->setStyleSheet(QStringLiteral("background: #fff3a8"));
        windows.push_back(std::move(widget));
        return windows.back().get();
    }

    static quint32 id(QWidget* widget) { return quint32(widget->winId()); }
    static QWindow* window(QWidget* widget) { return WindowServices::windowOf(widget); }

    // Mapped and, with a window manager, taken into a frame; Qt has seen it exposed (and sent
    // what it sends when a window maps, such as a deferred activation).
    bool managed(QWidget* widget) {
        return waitUntil([&] {
            return window(widget)->isExposed() && probe.isViewable(id(widget)) &&
                   (!display().hasWindowManager() || probe.topLevelOf(id(widget)) != id(widget));
        });
    }

    bool waitUntil(const std::function<bool()>& condition) {
        return TestEnvironment::waitUntil(condition, std::chrono::seconds(5));
    }

    X11Probe probe;
    std::unique_ptr<WindowServices> services;
    std::vector<std::unique_ptr<QWidget>> windows;
};
