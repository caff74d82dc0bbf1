/*
 * Tests how NotificationCenter hands posted notifications to its observers. An observer registers
 * for a name, optionally narrowed to one object, and stays registered as long as its token lives.
 * A post from the main thread calls the matching observers before it returns, whereas a post from
 * another thread is delivered later on the main thread, once events are processed there.
 */
#include "platform/NotificationCenter.h"

#include "support/TestEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

TEST(NotificationCenterTest, DeliversNameObjectAndUserInfo) {
    NotificationCenter center;
    std::optional<Notification> got;
    auto token = center.addObserver(NotificationName::VaultSaveFailed,
                                    [&](const Notification& n) { got = n; });
    center.post(NotificationName::VaultSaveFailed, QStringLiteral("Shop.md"),
                {{QStringLiteral("message"), QStringLiteral("disk full")}});
    // Checked straight after the post without waiting, so delivery on the same thread must be
    // immediate.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, "VaultSaveFailed");
    EXPECT_EQ(got->object, "Shop.md");
    EXPECT_EQ(got->userInfo.value(QStringLiteral("message")).toString(), "disk full");
}

TEST(NotificationCenterTest, ObjectFilterAndOtherNamesAreRespected) {
    NotificationCenter center;
    QStringList seen;
    auto any = center.addObserver(QStringLiteral("ReminderFired"),
                                  [&](const Notification& n) { seen << "any:" + n.object; });
    auto one = center.addObserver(QStringLiteral("ReminderFired"), QStringLiteral("a.md"),
                                  [&](const Notification& n) { seen << "one:" + n.object; });
    center.post(QStringLiteral("ReminderFired"), QStringLiteral("a.md"));
    center.post(QStringLiteral("ReminderFired"), QStringLiteral("b.md"));
    center.post(QStringLiteral("ReminderPulse"), QStringLiteral("a.md"));
    // For a.md both observers run, in the order they registered. For b.md the filtered one stays
    // silent, and the third post has a name nobody registered for.
    EXPECT_EQ(seen, (QStringList{"any:a.md", "one:a.md", "any:b.md"}));
}

TEST(NotificationCenterTest, ATokenRemovesItsObserver) {
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver(NotificationName::EditorFontChanged,
                                        [&](const Notification&) { ++calls; });
        center.post(NotificationName::EditorFontChanged);
        // Moving the token hands over the registration: the count stays 1, the next post is still
        // heard, and the emptied token has nothing left to remove.
        auto moved = std::move(token);
        center.post(NotificationName::EditorFontChanged);
        EXPECT_EQ(center.observerCount(), 1);
    }
    center.post(NotificationName::EditorFontChanged);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenterTest, AnObserverMayRemoveAnotherWhileBeingCalled) {
    NotificationCenter center;
    // Declared ahead of the first observer so that its callback can capture this token. The first
    // observer runs first and removes the second in the middle of the post, so delivery must not
    // go on to an observer that is already gone.
    NotificationCenter::Token second;
    int secondCalls = 0;
    auto first =
        center.addObserver(QStringLiteral("X"), [&](const Notification&) { second.reset(); });
    second = center.addObserver(QStringLiteral("X"), [&](const Notification&) { ++secondCalls; });
    center.post(QStringLiteral("X"));
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, PostsFromOtherThreadsArriveOnTheMainThread) {
    NotificationCenter center;
    std::thread::id deliveredOn;
    int calls = 0;
    auto token = center.addObserver(QStringLiteral("Y"), [&](const Notification&) {
        deliveredOn = std::this_thread::get_id();
        ++calls;
    });
    std::thread poster([&] { center.post(QStringLiteral("Y")); });
    poster.join();
    // The posting thread has ended, yet nothing was called: the observer waits for the main
    // thread, so a plain int is enough as counter.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(TestEnvironment::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

} // namespace
