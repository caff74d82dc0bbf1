/*
 * Keeps the desktop's dark, reduced-motion and reduced-transparency settings and announces their
 * changes. The desktop's object starts from the palette, asks the settings portal over D-Bus, then
 * listens for its change signal. Environment variables are laid over the result, and setValues()
 * stores it and emits what differs. current() hands out an installed object if there is one,
 * otherwise the desktop's, created on first need. The first call to current() or install() also
 * makes Appearance ask here.
 */
#include "platform/gui/DesktopSettings.h"

#include "platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <memory>
#include <optional>
#include <utility>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");

// Whether a session bus exists to ask: without one, QtDBus would try to launch a bus of its own.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Unset or unrecognised text gives no answer, which leaves the desktop's value standing. Case and
// surrounding blanks do not matter.
std::optional<bool> environmentSwitch(const char* name) {
    const QByteArray value = qgetenv(name).trimmed().toLower();
    if (value == "1" || value == "true" || value == "yes" || value == "dark")
        return true;
    if (value == "0" || value == "false" || value == "no" || value == "light")
        return false;
    return std::nullopt;
}

// A portal value arrives wrapped once (ReadOne, SettingChanged) or twice (the older Read).
QVariant unwrapped(QVariant value) {
    // The loop peels as many wrappers as there are, so callers need not know which method
    // answered.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Keeps two sets of values: m_desktop is what the desktop said, the base class holds the same with
// the environment's overrides applied.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT
public:
    PortalDesktopSettings() {
        Values values;
        // This guess from the palette stands when there is no bus, no portal or no such setting.
        values.dark = paletteIsDark();
        if (sessionBusConfigured()) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (bus.isConnected()) {
                // Exactly 1 means dark. Any other number read means light, even if the palette
                // looked dark.
                if (auto scheme = read(bus, appearanceNamespace, QStringLiteral("color-scheme")))
                    values.dark = scheme->toUInt() == 1;
                if (auto contrast = read(bus, appearanceNamespace, QStringLiteral("contrast")))
                    values.reduceTransparency = contrast->toUInt() == 1;
                // The desktop's switch says that animations are on, the opposite sense of
                // reduceMotion, hence the negation here and in onSettingChanged().
                if (auto animations =
                        read(bus, gnomeInterfaceNamespace, QStringLiteral("enable-animations")))
                    values.reduceMotion = !animations->toBool();
                bus.connect(portalService, portalPath, portalInterface,
                            QStringLiteral("SettingChanged"), this,
                            SLOT(onSettingChanged(QString, QString, QDBusVariant)));
            }
        }
        m_desktop = values;
        setValues(withOverrides(values));
    }

private:
    static bool paletteIsDark() {
        if (!qGuiApp)
            return false;
        // Lightness runs from 0 to 255, so the window colour counts as dark in the lower half.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }

    // Works on a copy, so the caller's desktop values stay free of overrides.
    static Values withOverrides(Values values) {
        if (auto dark = environmentSwitch("PINWHISTLE_APPEARANCE"))
            values.dark = *dark;
        if (auto reduce = environmentSwitch("PINWHISTLE_REDUCE_MOTION"))
            values.reduceMotion = *reduce;
        if (auto reduce = environmentSwitch("PINWHISTLE_REDUCE_TRANSPARENCY"))
            values.reduceTransparency = *reduce;
        return values;
    }

    static std::optional<QVariant> read(QDBusConnection& bus, const QString& space,
                                        const QString& key) {
        // The newer method goes first. The older one is tried just when the portal does not know
        // the newer, so other failures cost a single call.
        for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, method);
            call << space << key;
            // Blocks the calling thread for up to a second. A silent portal can thus hold up
            // construction for about three seconds, one for each setting.
            const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                return unwrapped(reply.arguments().constFirst());
            // No such setting, or no portal at all: asking the older method changes nothing.
            if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
                return std::nullopt;
        }
        return std::nullopt;
    }

private slots:
    // The portal reports changes of all its settings here; those not used return early.
    void onSettingChanged(const QString& space, const QString& key, const QDBusVariant& value) {
        const QVariant v = unwrapped(value.variant());
        if (space == appearanceNamespace && key == QStringLiteral("color-scheme"))
            m_desktop.dark = v.toUInt() == 1;
        else if (space == appearanceNamespace && key == QStringLiteral("contrast"))
            m_desktop.reduceTransparency = v.toUInt() == 1;
        else if (space == gnomeInterfaceNamespace && key == QStringLiteral("enable-animations"))
            m_desktop.reduceMotion = !v.toBool();
        else
            return;
        // Overrides are applied again on each change, so a setting fixed by the environment keeps
        // its value and emits nothing.
        setValues(withOverrides(m_desktop));
    }

private:
    Values m_desktop;
};

// A function-local static is ready whenever it is first asked for, even during static
// initialisation elsewhere.
DesktopSettings*& installed() {
    static DesktopSettings* settings = nullptr;
    return settings;
}

// Appearance::isDark() asks whichever settings are current from the first use on.
void followWithAppearance() {
    // The static's initialiser runs once, so the provider is set a single time. It looks up
    // current() on each call and therefore follows a later install().
    static const bool installed = [] {
        Appearance::setProvider([] { return DesktopSettings::current().isDark(); });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

DesktopSettings::DesktopSettings(QObject* parent)
    : QObject(parent) {}

DesktopSettings& DesktopSettings::current() {
    followWithAppearance();
    if (DesktopSettings* settings = installed())
        return *settings;
    // Never destroyed: views may still ask while the process exits.
    static DesktopSettings* const desktop = readDesktop().release();
    return *desktop;
}

std::unique_ptr<DesktopSettings> DesktopSettings::readDesktop() {
    return std::make_unique<PortalDesktopSettings>();
}

// Returns the previously installed object, null if there was none, so that a caller can put it
// back. Null makes current() fall back to the desktop's. Nothing here deletes either object, and
// connections made to the old one do not move to the new.
DesktopSettings* DesktopSettings::install(DesktopSettings* settings) {
    followWithAppearance();
    return std::exchange(installed(), settings);
}

void DesktopSettings::setValues(const Values& values) {
    // All values are stored before the first signal, so a slot that reads any of the three sees
    // the new state. Equal values emit nothing.
    const Values old = std::exchange(m_values, values);
    if (old.dark != values.dark)
        emit darkChanged(values.dark);
    if (old.reduceMotion != values.reduceMotion)
        emit reduceMotionChanged(values.reduceMotion);
    if (old.reduceTransparency != values.reduceTransparency)
        emit reduceTransparencyChanged(values.reduceTransparency);
}

void DesktopSettings::setDark(bool dark) {
    // Changes one field of a copy and goes through setValues(), which keeps the other two and the
    // emit-on-change rule; the next two setters do the same.
    Values values = m_values;
    values.dark = dark;
    setValues(values);
}

void DesktopSettings::setReduceMotion(bool reduce) {
    Values values = m_values;
    values.reduceMotion = reduce;
    setValues(values);
}

void DesktopSettings::setReduceTransparency(bool reduce) {
    Values values = m_values;
    values.reduceTransparency = reduce;
    setValues(values);
}

#include "DesktopSettings.moc"
