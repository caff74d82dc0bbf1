#pragma once

#include "platform/ScreenGeometry.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

inline const QString noDisplayMessage =
    QStringLiteral("no display: geometry needs a logged-in session");

// The main display's height, the one number between window-system and top-down frames: either
// known at once, or asked of the display the first time a frame needs it and kept for the run,
// so that a verb that converts no frame never reads the screens.
class MainHeight {
public:
    using Screens = std::function<std::vector<ScreenGeometry::Screen>()>;

    MainHeight(double known)
        : m_known(known) {}
    static MainHeight whenNeeded(Screens screens) {
        MainHeight height(0);
        height.m_known.reset();
        height.m_lazy = std::make_shared<Lazy>();
        height.m_lazy->screens = std::move(screens);
        return height;
    }

    // None when the display, asked only now, gives no screens after all.
    std::optional<double> value() const {
        if (m_known || !m_lazy)
            return m_known;
        const std::lock_guard guard(m_lazy->mutex);
        if (!m_lazy->asked) {
            m_lazy->asked = true;
            const std::vector<ScreenGeometry::Screen> screens =
                m_lazy->screens ? m_lazy->screens() : std::vector<ScreenGeometry::Screen>();
            if (!screens.empty())
                m_lazy->answer = screens.front().frame.height();
        }
        return m_lazy->answer;
    }

private:
    struct Lazy {
        std::mutex mutex;
        Screens screens;
        bool asked = false;
        std::optional<double> answer;
    };
    std::optional<double> m_known;
    std::shared_ptr<Lazy> m_lazy;
};
