#pragma once

#include "platform/NotificationCenter.h"
#include "platform/gui/DesktopSettings.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Records the names of the notifications posted while it lives, in order.
class PostedNotifications {
public:
    explicit PostedNotifications(const QStringList& names) {
        for (const QString& name : names)
            m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) {
                    posted << n.name;
                    userInfos << n.userInfo;
                }));
    }
    QStringList posted;
    QList<QVariantMap> userInfos;

private:
    std::vector<NotificationCenter::Token> m_tokens;
};

// A fixed light appearance for every test of this binary, so that no test reads the desktop;
// and the offscreen platform's notes that it cannot pass fixed window sizes on (which the
// Preferences windows have), raise windows or grab the keyboard (for a popup).
class FixedAppearance : public ::testing::Environment {
public:
    void SetUp() override {
        m_previous = DesktopSettings::install(&m_settings);
        m_sizeHints = std::make_unique<TestEnvironment::ExpectedWarning>(
            QStringLiteral("propagateSizeHints|This plugin does not support (raise\\(\\)|"
                           "grabbing the keyboard)"));
    }
    void TearDown() override {
        m_sizeHints.reset();
        DesktopSettings::install(m_previous);
    }

private:
    DesktopSettings m_settings;
    DesktopSettings* m_previous = nullptr;
    std::unique_ptr<TestEnvironment::ExpectedWarning> m_sizeHints;
};

// The visible widgets of type T below `root` whose text is `text`.
template<typename T> T* findByText(const QWidget* root, const QString& text) {
    for (T* w : root->findChildren<T*>()) {
        if (w->text() == text)
            return w;
    }
    return nullptr;
}

// Visible as it would be on screen once its window is shown (hidden ancestors count).
inline bool shownIn(const QWidget* widget, const QWidget* window) {
    return widget && widget->isVisibleTo(const_cast<QWidget*>(window));
}
