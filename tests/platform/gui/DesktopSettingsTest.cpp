/*
 * Checks the desktop's appearance settings from three sides: values set by hand, the instance
 * installed as the current one, and values read from a settings portal. The portal test runs a
 * fake one on a private D-Bus, so the read, the later change signal and the reply pass through
 * real D-Bus types. Settings start out false, and a signal is sent when a value differs from the
 * one held, whichever setter brought it.
 */
#include "platform/gui/DesktopSettings.h"

#include "platform/Appearance.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(DesktopSettingsTest, OnlyRealChangesAreSignalled) {
    DesktopSettings settings;
    QSignalSpy dark(&settings, &DesktopSettings::darkChanged);
    QSignalSpy motion(&settings, &DesktopSettings::reduceMotionChanged);
    QSignalSpy transparency(&settings, &DesktopSettings::reduceTransparencyChanged);

    settings.setDark(false);
    // Sets several values in one call and signals each that changed: dark and motion here, not
    // transparency. The setDark calls before and after it repeat the value held, so dark still
    // counts one.
    settings.setValues({.dark = true, .reduceMotion = true, .reduceTransparency = false});
    settings.setDark(true);
    settings.setReduceTransparency(true);
    EXPECT_EQ(dark.count(), 1);
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(transparency.count(), 1);
    EXPECT_EQ(dark.takeFirst().at(0).toBool(), true);
    EXPECT_TRUE(settings.reduceMotion());
}

TEST(DesktopSettingsTest, TheInstalledSettingsAreCurrentAndDecideTheAppearance) {
    DesktopSettings fixed;
    DesktopSettings* previous = DesktopSettings::install(&fixed);
    EXPECT_EQ(&DesktopSettings::current(), &fixed);
    EXPECT_FALSE(Appearance::isDark());
    fixed.setDark(true);
    EXPECT_TRUE(Appearance::isDark());
    // fixed is a local, so the former instance must be put back before it goes, or current() would
    // refer to a dead object. The checks above use EXPECT, which does not leave the test early.
    DesktopSettings::install(previous);
    EXPECT_NE(&DesktopSettings::current(), &fixed);
}

// The desktop's settings portal, as much of it as the reader asks.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by namespace and key with one space between them, as ReadOne joins them.
    QHash<QString, QVariant> values;

public slots:
    // Exported to D-Bus under its own name, so the slot's name and its argument types are part of
    // the protocol.
    QDBusVariant ReadOne(const QString& space, const QString& key) {
        return QDBusVariant(values.value(space + QLatin1Char(' ') + key));
    }
};

TEST(DesktopSettingsTest, TheDesktopsPortalIsReadAndFollowed) {
    // Static because Qt keeps one session connection for the whole process, which would be cut off
    // if the bus ended with this test.
    static PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    // Has to come before the first use of sessionBus(), which connects to the address found then
    // and keeps that connection.
    bus.exportToEnvironment();
    QDBusConnection connection = QDBusConnection::sessionBus();
    ASSERT_TRUE(connection.isConnected());

    FakePortal portal;
    portal.values[QStringLiteral("org.freedesktop.appearance color-scheme")] = 1u;
    portal.values[QStringLiteral("org.freedesktop.appearance contrast")] = 0u;
    // The sense is reversed on reading: animations switched off means reduced motion.
    portal.values[QStringLiteral("org.gnome.desktop.interface enable-animations")] = false;
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                          &portal, QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is in place, so whoever finds the service also finds
    // its settings.
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    const auto settings = DesktopSettings::readDesktop();
    EXPECT_TRUE(settings->isDark());
    EXPECT_TRUE(settings->reduceMotion());
    EXPECT_FALSE(settings->reduceTransparency());

    QSignalSpy dark(settings.get(), &DesktopSettings::darkChanged);
    QDBusMessage changed = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The value must travel as a D-Bus variant. A bare number would give the signal another
    // signature than the one portals send. Scheme 1 was read as dark above, and 2 is read as not
    // dark.
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(connection.send(changed));
    // The signal is delivered by the event loop, so the test has to wait for it.
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return dark.count() == 1; }));
    EXPECT_FALSE(settings->isDark());

    // The environment overrides what the desktop says.
    qputenv("PINWHISTLE_REDUCE_MOTION", "0");
    qputenv("PINWHISTLE_APPEARANCE", "dark");
    const auto overridden = DesktopSettings::readDesktop();
    qunsetenv("PINWHISTLE_REDUCE_MOTION");
    qunsetenv("PINWHISTLE_APPEARANCE");
    // The portal still says that animations are off, which alone would give true; the "0" wins.
    // The variables are already unset, so the values were taken when the settings were read.
    EXPECT_FALSE(overridden->reduceMotion());
    EXPECT_TRUE(overridden->isDark());

    // The connection outlives portal, so its name and object are withdrawn while portal still
    // exists.
    connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

} // namespace

#include "DesktopSettingsTest.moc"
