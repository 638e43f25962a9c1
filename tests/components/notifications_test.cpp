// The local-notification component: channel, cancel, delays, the stored schedule, toasts.
#include <gtest/gtest.h>

#include "components/notifications/LocalNotifications.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using sd::notifications::LocalNotifications;
constexpr std::int64_t kClock = 1'800'000'000;  // a fixed wall clock for the component's start

// Engine options that keep the run's data in the given folder, so engines made one after another
// on it act as launches of the same game.
sd::EngineOptions withData(const sd::test::TempDir& d) {
    sd::EngineOptions o;
    o.dataDir = d.path();
    return o;
}

TEST(Notifications, SendSchedulesAtNowPlusTheDelay) {
    for (std::int64_t delay : {std::int64_t(24 * 3600), std::int64_t(90), std::int64_t(0)}) {
        SCOPED_TRACE(delay);
        sd::Engine e;
        // The frames run before the clock is set. The due time expected below is kClock + delay
        // with no 3 added, so time played earlier must not leak into it.
        for (int i = 0; i < 30; ++i) e.frame(0.1f);  // three seconds in
        auto& n = e.service<LocalNotifications>();
        n.setStartClock(kClock);
        n.Initialize(true);
        n.SendNotification("Stunt Drive", "Come back", std::chrono::seconds(delay), "icon_0", "icon_1", "data");
        // Even a delay of 0 is still pending here, because no frame has run since it was sent.
        ASSERT_EQ(n.pending().size(), 1u);
        const auto& p = n.pending().front();
        EXPECT_EQ(p.due, kClock + delay);
        EXPECT_EQ(p.channel, "channel_id");
        EXPECT_EQ(p.smallIcon, "icon_0");
        EXPECT_EQ(p.largeIcon, "icon_1");
        EXPECT_EQ(p.customData, "data");
        // find gives a position, so 0 is a hit as well.
        EXPECT_GE(e.journal().find("notification send " + std::to_string(delay)), 0);
    }
}

TEST(Notifications, ChannelOnceCancelEveryTime) {
    sd::Engine e;
    auto& n = e.service<LocalNotifications>();
    n.Initialize(true);
    n.SendNotification("a", "b", std::chrono::hours(1), "", "", "");
    n.Initialize(true);
    EXPECT_TRUE(n.pending().empty());
    n.SendNotification("a", "b", std::chrono::hours(1), "", "", "");
    // Passing false keeps the schedule; passing true, as above, empties it.
    n.Initialize(false);
    EXPECT_EQ(n.pending().size(), 1u) << "without cancel pending the schedule stays";
    // Three calls to Initialize have left one channel, so a repeated call must not register it
    // again.
    ASSERT_EQ(n.channels().size(), 1u);
    EXPECT_EQ(n.channels()[0].name, "Default Channel");
    EXPECT_EQ(n.channels()[0].description, "Generic notifications");
    EXPECT_EQ(n.channels()[0].importance, sd::notifications::Importance::High);
    // The whole journal in order. Initialize(false) adds no line, and the hour is written as 3600
    // seconds.
    EXPECT_EQ(e.journal().entries(), (std::vector<std::string>{"notification cancel-all", "notification send 3600",
                                                                "notification cancel-all", "notification send 3600"}));
}

// A later launch finds what an earlier one left and cancels it; a due one that passed while the
// game was closed is not pending any more.
TEST(Notifications, ScheduleSurvivesTheRunAndALaterLaunchCancelsIt) {
    // Declared outside the blocks so that the folder outlives all three engines.
    sd::test::TempDir data;
    {
        sd::Engine e(withData(data));
        auto& n = e.service<LocalNotifications>();
        n.setStartClock(kClock);
        n.Initialize(true);
        n.SendNotification("later", "x", std::chrono::hours(24), "", "", "");
        n.SendNotification("soon", "y", std::chrono::seconds(10), "", "", "");
        // A frame of 0.1 s is well short of the 10 s delay, so both notifications are still
        // waiting when the engine goes.
        e.frame(0.1f);
    }
    {
        sd::Engine e(withData(data));
        auto& n = e.service<LocalNotifications>();
        ASSERT_EQ(n.pending().size(), 2u) << "the real clock is before both due times";
        n.Initialize(true);
        EXPECT_TRUE(n.pending().empty());
        e.frame(0.1f);
    }
    // A third launch shows that the cancelling was stored too, and didn't just empty the list in
    // memory.
    sd::Engine e(withData(data));
    EXPECT_TRUE(e.service<LocalNotifications>().pending().empty());
}

TEST(Notifications, DueWhileRunningShowsAToastThenHidesIt) {
    sd::Engine e;
    auto& n = e.service<LocalNotifications>();
    n.setStartClock(kClock);
    // Sent without a call to Initialize: neither scheduling nor the toast depends on it.
    n.SendNotification("Stunt Drive", "Your cars wait", std::chrono::seconds(2), "", "", "");
    // 15 frames of 0.1 s make 1.5 s, still before the 2 s delay.
    for (int i = 0; i < 15; ++i) e.frame(0.1f);
    EXPECT_EQ(n.pending().size(), 1u);
    EXPECT_EQ(e.findByName("Notification Toast"), nullptr);
    // Ten more reach 2.5 s, past the due time, so the entry moves from pending to delivered and
    // the toast appears.
    for (int i = 0; i < 10; ++i) e.frame(0.1f);
    EXPECT_TRUE(n.pending().empty());
    sd::SceneObject* toast = e.find("Notification Toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text()->text, "Stunt Drive\nYour cars wait");
    // Another 4.5 s is enough for the toast to go. It is hidden and not destroyed, which is why
    // the pointer taken above can still be used.
    for (int i = 0; i < 45; ++i) e.frame(0.1f);
    EXPECT_FALSE(toast->activeInHierarchy());
    EXPECT_EQ(n.delivered().size(), 1u);
}

TEST(Notifications, DescribePendingNamesTitleTextAndDueTime) {
    sd::Engine e;
    auto& n = e.service<LocalNotifications>();
    // With the clock starting at 0, 24 hours later is 86400 s after the epoch, which gives the
    // date 1970-01-02 in the text below.
    n.setStartClock(0);
    n.SendNotification("Stunt Drive", "Come back", std::chrono::hours(24), "", "", "");
    ASSERT_EQ(n.describePending().size(), 1u);
    EXPECT_EQ(n.describePending()[0],
              "\"Stunt Drive\" \"Come back\" due 1970-01-02 00:00:00 UTC (in 86400 s) on channel_id");
}

}  // namespace
