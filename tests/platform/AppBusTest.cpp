#include "platform/AppBus.h"

#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <thread>

namespace {

// One bus for the whole process: QtDBus connects to the session bus once.
PrivateBus& bus() {
    static PrivateBus b;
    static const bool exported = (b.exportToEnvironment(), true);
    (void)exported;
    return b;
}

TEST(AppBusTest, OwningTheNameMakesTheAppRunningAndReachable) {
    ASSERT_TRUE(bus().isValid());
    EXPECT_FALSE(AppBus::isRunning());
    EXPECT_FALSE(AppBus::ownerExecutable().has_value());

    AppBus::Service service;
    QList<QUrl> received;
    service.onOpenURL = [&](const QString& url) { received << QUrl(url); };
    ASSERT_TRUE(service.registerOnBus());
    EXPECT_TRUE(AppBus::isRunning());
    const auto exe = AppBus::ownerExecutable();
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(exe->endsWith(QStringLiteral("/test_platform")));

    // A second owner is refused while the first holds the name.
    AppBus::Service second;
    EXPECT_FALSE(second.registerOnBus());

    // The sender blocks for the answer, so it runs off the thread that serves the call.
    AppBus::SendResult sent;
    std::thread sender([&] {
        sent = AppBus::openURLs({QStringLiteral("pinwhistle://open?note=My%20Note"),
                                 QStringLiteral("pinwhistle://tidy")});
    });
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return received.size() == 2; }));
    sender.join();
    EXPECT_TRUE(sent.delivered) << sent.error.toStdString();
    EXPECT_FALSE(sent.timedOut);
    EXPECT_EQ(received[0].host(), "open");
    EXPECT_EQ(received[0].query(QUrl::FullyDecoded), "note=My Note");
    EXPECT_EQ(received[1].toString(), "pinwhistle://tidy");
}

TEST(AppBusTest, SendingWithoutAnOwnerFailsAndStartsNothing) {
    ASSERT_TRUE(bus().isValid());
    const AppBus::SendResult sent = AppBus::openURLs({QStringLiteral("pinwhistle://tidy")});
    EXPECT_FALSE(sent.delivered);
    EXPECT_FALSE(sent.error.isEmpty());
    EXPECT_FALSE(AppBus::isRunning());
}

} // namespace
