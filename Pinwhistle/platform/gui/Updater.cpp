/*
 * Answers update checks with an up-to-date box and keeps the app's raised windows down meanwhile.
 * The session lowers them and calls the updater, which later signals the alert, presents the box
 * and, once it is closed, signals the alert's end and the session's end. Over one user check the
 * RaisedWindows depth goes 1, 2, 1, 0.
 */
#include "platform/gui/Updater.h"

#include "platform/gui/RaisedWindows.h"
#include "store/AppSettings.h"

#include <QMessageBox>
#include <QTimer>

namespace {

const QString& automaticChecksKey() {
    return AppSettings::OtherKey::automaticallyChecksForUpdates;
}

void showUpToDateBox(std::function<void()> done) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Pinwhistle"),
                                PackageManagedUpdater::upToDateTitle, QMessageBox::Ok);
    box->setInformativeText(PackageManagedUpdater::upToDateText());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Above the floating notes; the session has lowered the app's other raised windows.
    RaisedWindows::setLevel(box, RaisedWindows::raisedLevel);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)] { done(); });
    // Returns at once; `done` runs later, when the user closes the box.
    box->open();
}

} // namespace

PackageManagedUpdater::PackageManagedUpdater(bool start, QObject* parent)
    : Updater(parent)
    , m_started(start)
    , m_presenter(showUpToDateBox) {
    if (!AppSettings::value(automaticChecksKey()).isValid())
        AppSettings::setValue(automaticChecksKey(), true);
}

QString PackageManagedUpdater::upToDateText() {
    return QStringLiteral("Pinwhistle " PINWHISTLE_VERSION
                          " gets its updates from your system's package manager.");
}

bool PackageManagedUpdater::automaticallyChecksForUpdates() const {
    return AppSettings::boolean(automaticChecksKey(), true);
}

void PackageManagedUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    AppSettings::setValue(automaticChecksKey(), enabled);
}

void PackageManagedUpdater::checkForUpdates() {
    // A repeated request while the box is pending or open is dropped and emits no signals.
    if (m_checking)
        return;
    m_checking = true;
    // After the caller's own steps, never inside its call: it may lower windows first.
    QTimer::singleShot(0, this, [this] {
        // Emitted before the presenter runs, so the box, created afterwards at the raised level,
        // is not lowered with the rest.
        emit willShowModalAlert();
        m_presenter([this] {
            emit didFinishShowingModalAlert();
            // Cleared before the last signal, so a slot connected to that signal can start a new
            // check.
            m_checking = false;
            emit willFinishUpdateSession();
        });
    });
}

UpdateSession::UpdateSession(std::unique_ptr<Updater> updater, QObject* parent)
    : QObject(parent)
    , m_updater(std::move(updater)) {
    // Alerts add their own depth on top of the session's, so closing one leaves the windows
    // lowered until the session ends.
    connect(m_updater.get(), &Updater::willShowModalAlert, this, [] { RaisedWindows::lower(); });
    connect(m_updater.get(), &Updater::didFinishShowingModalAlert, this,
            [] { RaisedWindows::restore(); });
    connect(m_updater.get(), &Updater::willHandleShowingUpdate, this, [this](bool shown) {
        // The flag limits a session to one lowering, even when a user's check goes on to show an
        // update.
        if (shown && !m_windowsLowered) {
            m_windowsLowered = true;
            RaisedWindows::lower();
        }
    });
    connect(m_updater.get(), &Updater::willFinishUpdateSession, this, [this] {
        // A session that ends without having lowered anything must not restore, or it would undo
        // another caller's lowering.
        if (m_windowsLowered) {
            m_windowsLowered = false;
            RaisedWindows::restore();
        }
    });
}

void UpdateSession::checkForUpdates() {
    if (!m_windowsLowered) {
        m_windowsLowered = true;
        RaisedWindows::lower();
    }
    m_updater->checkForUpdates();
}

bool UpdateSession::automaticallyChecksForUpdates() const {
    return m_updater->automaticallyChecksForUpdates();
}

void UpdateSession::setAutomaticallyChecksForUpdates(bool enabled) {
    m_updater->setAutomaticallyChecksForUpdates(enabled);
}
