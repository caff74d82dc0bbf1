#include "platform/gui/Updater.h"

#include "store/AppSettings.h"

#include <QTimer>

namespace {
const QString& automaticChecksKey() {
    return AppSettings::OtherKey::automaticallyChecksForUpdates;
}
} // namespace

PackageManagedUpdater::PackageManagedUpdater(bool start, QObject* parent)
    : Updater(parent)
    , m_started(start) {
    if (!AppSettings::value(automaticChecksKey()).isValid())
        AppSettings::setValue(automaticChecksKey(), true);
}

bool PackageManagedUpdater::automaticallyChecksForUpdates() const {
    return AppSettings::boolean(automaticChecksKey(), true);
}

void PackageManagedUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    AppSettings::setValue(automaticChecksKey(), enabled);
}

void PackageManagedUpdater::checkForUpdates() {
    // Nothing to download: the session ends as soon as the caller has finished its own steps.
    QTimer::singleShot(0, this, [this] { emit willFinishUpdateSession(); });
}
