/*
 * Checks that local notifications are scheduled, delivered, shown and kept across restarts.
 * Schedule checks a request and returns an id; Poll delivers what is due at the time it is given,
 * adds it to the shown list and re-arms repeating ones; Tap and Cancel take it away. The schedule
 * is kept in notifications.json, so a second Engine in the same test plays the next start of the
 * game. The fixture's data folder and clock are made before each Engine and outlive it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"

using namespace engine;
using testsupport::TempDataFolder;

namespace {

const DateTime kStart = DateTime::FromParts(2024, 4, 1, 9, 0);  // UTC

NotificationChannel Channel() {
    NotificationChannel c;
    c.id = "QuenrithTalvessa";
    c.name = "Default Channel";
    c.description = "Generic Notifications";
    c.importance = NotificationImportance::High;
    return c;
}

// The fire time is counted from the clock at the moment of the call. A repeat of 0 means it fires
// once.
Notification Note(double secondsFromNow, double repeat = 0, const char* text = "Energy is full") {
    Notification n;
    n.title = "Quenrith";
    n.text = text;
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_big";
    n.fireTime = WallClock::Now().AddSeconds(secondsFromNow);
    n.repeatInterval = repeat;
    n.number = 1;
    return n;
}

class NotificationsTest : public ::testing::Test {
protected:
    NotificationsTest() : clock_(kStart) { clock_.SetUtcOffsetSeconds(3 * 3600); }
    // Registering on each call adds no duplicate, since a channel with the same id is replaced.
    // The tests fetch the service anew for each Engine and do not carry the reference over.
    LocalNotifications& Service() {
        auto& s = LocalNotifications::Get();
        s.RegisterChannel(Channel());
        return s;
    }
    // Notes the text of every delivery in seen_.
    void Watch(LocalNotifications& s) {
        s.delivered.Add([this](const ScheduledNotification& n) { seen_.push_back(n.notification.text); });
    }
    TempDataFolder data_;
    FakeClock clock_;
    std::vector<std::string> seen_;
};

}  // namespace

TEST_F(NotificationsTest, ADueNotificationIsDeliveredOnceAndShownUntilTapped) {
    Engine engine;
    auto& s = Service();
    Watch(s);
    int id = s.Schedule(Note(600), "QuenrithTalvessa");
    ASSERT_GT(id, 0);
    LogCapture log;
    // The due time itself counts as due: nothing at 599 s, one delivery at 600 s, and none at 601
    // s because it has left the schedule.
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(599)), 0);
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(600)), 1);
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(601)), 0);
    EXPECT_EQ(seen_, std::vector<std::string>{"Energy is full"});
    EXPECT_EQ(log.Count("Notification: Quenrith: Energy is full"), 1);
    EXPECT_TRUE(s.scheduled().empty());
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].id, id);
    s.Tap(id);
    EXPECT_TRUE(s.shown().empty());
}

TEST_F(NotificationsTest, ARepeatingNotificationIsReArmed) {
    Engine engine;
    auto& s = Service();
    Watch(s);
    const double twelveHours = 43200;
    s.Schedule(Note(twelveHours, twelveHours, "reminder"), "QuenrithTalvessa");
    DateTime first = s.scheduled()[0].notification.fireTime;
    EXPECT_EQ(s.Poll(first.AddSeconds(1)), 1);
    ASSERT_EQ(s.scheduled().size(), 1u);
    // The next time is counted from the planned one, not from the Poll that came a second late, so
    // the rhythm does not drift.
    EXPECT_EQ(SecondsBetween(s.scheduled()[0].notification.fireTime, first), twelveHours);
    // Five days later: one delivery, armed to the next repeat after now.
    DateTime later = first.AddSeconds(5 * 86400 + 100);
    // later is 432100 s after first, just past ten intervals of 43200 s. The ten missed repeats
    // give one delivery, and the next is the eleventh, at 475200 s.
    EXPECT_EQ(s.Poll(later), 1);
    EXPECT_EQ(SecondsBetween(s.scheduled()[0].notification.fireTime, first), 11 * twelveHours);
    EXPECT_EQ(seen_.size(), 2u);
    // Shown once, however often it fired.
    EXPECT_EQ(s.shown().size(), 1u);
}

TEST_F(NotificationsTest, TheScheduleOutlastsTheGameAndMissedOnesArriveAtTheNextStart) {
    {
        Engine engine;
        auto& s = Service();
        s.Schedule(Note(600, 0, "full"), "QuenrithTalvessa");
        s.Schedule(Note(43200, 43200, "reminder"), "QuenrithTalvessa");
        engine.Frame(0.02);  // written at the end of the frame
        EXPECT_TRUE(std::filesystem::exists(data_.File("notifications.json")));
    }
    clock_.Advance(3600);  // the game was closed for an hour
    Engine engine;
    LogCapture log;
    auto& s = LocalNotifications::Get();
    ASSERT_EQ(s.scheduled().size(), 1u);  // reading the schedule delivered the missed one
    EXPECT_EQ(s.scheduled()[0].notification.text, "reminder");
    EXPECT_EQ(log.Count("Notification: Quenrith: full"), 1);
    ASSERT_EQ(s.shown().size(), 1u);
    // New ids do not reuse old ones.
    int id = Service().Schedule(Note(10), "QuenrithTalvessa");
    // Ids 1 and 2 went to the two notifications above; the delivered one's id is not given out
    // again.
    EXPECT_EQ(id, 3);
}

TEST_F(NotificationsTest, TheEngineDeliversWhileTheGameRuns) {
    Engine engine;
    clock_.SetMode(FakeClock::Mode::EngineTime);
    auto& s = Service();
    Watch(s);
    s.Schedule(Note(10), "QuenrithTalvessa");
    // Nothing in this test calls Poll: frames move the clock and deliver by themselves. The 10 s
    // mark lies between the stops at 9.5 s and 10.5 s.
    engine.RunSeconds(9.5, 20);
    EXPECT_TRUE(seen_.empty());
    engine.RunSeconds(1.0, 20);
    EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(NotificationsTest, CancelAllClearsScheduledAndShownAndIsPersisted) {
    {
        Engine engine;
        auto& s = Service();
        s.Schedule(Note(1), "QuenrithTalvessa");
        s.Schedule(Note(100), "QuenrithTalvessa");
        s.Poll(WallClock::Now().AddSeconds(2));
        EXPECT_EQ(s.shown().size(), 1u);
        s.CancelAll();
        EXPECT_TRUE(s.scheduled().empty());
        EXPECT_TRUE(s.shown().empty());
    }
    Engine engine;
    EXPECT_TRUE(LocalNotifications::Get().scheduled().empty());
    EXPECT_TRUE(LocalNotifications::Get().shown().empty());
}

TEST_F(NotificationsTest, CancelOneAndTapOnOneThatStays) {
    Engine engine;
    auto& s = Service();
    int a = s.Schedule(Note(5), "QuenrithTalvessa");
    Notification sticky = Note(5, 0, "sticky");
    sticky.shouldAutoCancel = false;
    int b = s.Schedule(sticky, "QuenrithTalvessa");
    int c = s.Schedule(Note(50), "QuenrithTalvessa");
    // c is withdrawn before it is due, so the Poll delivers only a and b. Tapping removes a, but b
    // has shouldAutoCancel off and stays until Cancel.
    s.Cancel(c);
    s.Poll(WallClock::Now().AddSeconds(100));
    EXPECT_EQ(s.shown().size(), 2u);
    s.Tap(b);
    EXPECT_EQ(s.shown().size(), 2u);
    s.Tap(a);
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].id, b);
    s.Cancel(b);
    EXPECT_TRUE(s.shown().empty());
}

TEST_F(NotificationsTest, BadRequestsAreRefused) {
    Engine engine;
    auto& s = Service();
    LogCapture log;
    EXPECT_EQ(s.Schedule(Note(5), "NoSuchChannel"), -1);
    // These four and the unknown channel make the five refusals counted below. NaN compares false
    // with everything, so a plain test for a too small interval would let it through.
    for (double interval : {-1.0, 0.5, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(s.Schedule(Note(5, interval), "QuenrithTalvessa"), -1) << interval;
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 5);
    EXPECT_TRUE(s.scheduled().empty());
}

TEST_F(NotificationsTest, HandlersMayRescheduleDuringDelivery) {
    Engine engine;
    auto& s = Service();
    // Poll has to cope with a schedule that changes under it. The first delivery cancels
    // everything and schedules a new one, yet the second due notification still arrives; its
    // handler cancels that new one and schedules another, which leaves one.
    s.delivered.Add([&](const ScheduledNotification&) {
        s.CancelAll();
        s.Schedule(Note(1000, 0, "next"), "QuenrithTalvessa");
    });
    s.Schedule(Note(1, 0, "one"), "QuenrithTalvessa");
    s.Schedule(Note(2, 0, "two"), "QuenrithTalvessa");
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(5)), 2);
    ASSERT_EQ(s.scheduled().size(), 1u);
    EXPECT_EQ(s.scheduled()[0].notification.text, "next");
}

TEST_F(NotificationsTest, FireTimesAreInstantsWhateverTheZone) {
    {
        Engine engine;
        // No frame runs here, so the schedule has to reach the file by the time the Engine is
        // gone.
        Service().Schedule(Note(600), "QuenrithTalvessa");
    }
    clock_.SetUtcOffsetSeconds(-5 * 3600);  // the device moved west
    Engine engine;
    auto& s = LocalNotifications::Get();
    ASSERT_EQ(s.scheduled().size(), 1u);
    // The stored time is a UTC tick count; moving from UTC+3 to UTC-5 changes the wall time but
    // not the instant.
    EXPECT_EQ(s.scheduled()[0].fireUtcTicks, kStart.AddSeconds(600).Ticks());
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(599)), 0);
    EXPECT_EQ(s.Poll(WallClock::Now().AddSeconds(600)), 1);
}

TEST_F(NotificationsTest, ADamagedScheduleIsKeptAsideAndMalformedEntriesDropped) {
    {
        std::ofstream(data_.File("notifications.json")) << "{\"scheduled\": [";
        Engine engine;
        LogCapture log;
        EXPECT_TRUE(LocalNotifications::Get().scheduled().empty());
        EXPECT_EQ(log.Count(LogLevel::Error, "unreadable"), 1);
    }
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(data_.path()))
        if (e.path().filename().string().rfind("notifications.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);

    const std::int64_t later = kStart.AddSeconds(3600).Ticks();
    Json good = {{"id", 4},
                 {"channel", "QuenrithTalvessa"},
                 {"title", "T"},
                 {"text", "kept"},
                 {"smallIcon", "s"},
                 {"largeIcon", "l"},
                 {"fireUtcTicks", later},
                 {"repeatInterval", 0},
                 {"number", 1},
                 {"autoCancel", true}};
    Json tinyRepeat = good, noText = good, negativeTicks = good;
    tinyRepeat["repeatInterval"] = 1e-9;
    noText.erase("text");
    negativeTicks["fireUtcTicks"] = -5;
    // Four entries are dropped with one warning between them: a repeat of 1e-9 s, a missing text,
    // a negative time and a bare number. nextId 2 is below the id 4 in use, so the next id is
    // raised to 5.
    Json doc = {{"nextId", 2}, {"scheduled", Json::array({good, tinyRepeat, noText, negativeTicks, 7})}};
    std::ofstream(data_.File("notifications.json")) << doc.dump();
    Engine engine;
    LogCapture log;
    auto& s = Service();
    ASSERT_EQ(s.scheduled().size(), 1u);
    EXPECT_EQ(s.scheduled()[0].notification.text, "kept");
    EXPECT_EQ(log.Count(LogLevel::Warning, "malformed"), 1);
    EXPECT_EQ(s.Schedule(Note(5), "QuenrithTalvessa"), 5);  // above every id in the file
}

TEST_F(NotificationsTest, ChannelsAreReplacedById) {
    Engine engine;
    auto& s = Service();
    NotificationChannel c = Channel();
    c.description = "Changed";
    c.canShowBadge = false;
    // The id matches the channel that Service registered, so this replaces it and the list stays
    // at one. FindChannel gives a null pointer for an id it does not know.
    s.RegisterChannel(c);
    ASSERT_EQ(s.channels().size(), 1u);
    EXPECT_EQ(s.FindChannel("QuenrithTalvessa")->description, "Changed");
    EXPECT_FALSE(s.FindChannel("QuenrithTalvessa")->canShowBadge);
    EXPECT_EQ(s.FindChannel("QuenrithTalvessa")->importance, NotificationImportance::High);
    EXPECT_EQ(s.FindChannel("other"), nullptr);
}
