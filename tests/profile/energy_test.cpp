/*
 * Drives the energy controller through a fake clock and checks how energy regrows, what the timer
 * listeners hear and which notifications are planned. StartScene writes a profile file, starts the
 * data manager from it and then gives a new controller its config, so a starting state reaches the
 * controller by the route a saved game takes. Energy is read back from the manager, while the
 * timer and its deadline belong to the controller. The clock stands still between explicit
 * advances unless a test switches it to engine time, which is why times can be compared exactly.
 * Regrowth after an advance shows only once a frame has run.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/localisation/text_source.h"
#include "game/profile/controller_energy.h"
#include "game/profile/data_manager.h"
#include "game/profile/notifications_controller.h"
#include "platform/notifications.h"
#include "profile/profile_fixture.h"

using namespace engine;
using namespace game;
using profiletest::ProfileTest;

namespace {

// Keeps the reported fills in order, so a test can tell a countdown report from the reset that
// follows a change of energy.
struct TimerLog : IEnergyTimerListener {
    std::vector<float> fills;
    void OnEnergyTimerFill(float percent) override { fills.push_back(percent); }
};

class EnergyTest : public ProfileTest {
protected:
    // Starts a profile with the given energy whose period began `secondsAgo` ago,
    // then a scene's energy controller with a `period`-second, `add`-unit config.
    ControllerEnergy* StartScene(int energy, int maxEnergy, double secondsAgo, float period = 600,
                                 int add = 1, std::int64_t timeStartRepair = 1) {
        GameData d;
        d.PlayerData.energyInfo.Energy = energy;
        d.PlayerData.energyInfo.MaxEnergy = maxEnergy;
        // The default of 1 is a marker for "work it out from secondsAgo"; any other value goes
        // into the file as it stands, which lets a test store 0. A negative secondsAgo puts the
        // start in the future: -3600 gives a period that begins an hour from now, as if the clock
        // had been set back.
        d.PlayerData.energyInfo.TimeStartRepair =
            timeStartRepair == 1 ? WallClock::Now().AddSeconds(-secondsAgo).ToBinary() : timeStartRepair;
        // The file has to be there before the manager starts, as it is the only way these values
        // reach it.
        WriteProfileFile(d);
        dm = StartManager();
        auto config = std::make_shared<EnergyConfig>();
        config->TimeReplenishEnergy = period;
        config->addEnergy = add;
        ControllerEnergy* c = GameObject::Create("Controllers")->AddComponent<ControllerEnergy>();
        // Set before Init, because the notification plan already exists when StartScene returns
        // and its text comes from this key.
        c->keyPushEnergyFull = "push_energy_full";
        c->Init(config);
        return c;
    }
    const std::vector<ScheduledNotification>& Scheduled() { return LocalNotifications::Get().scheduled(); }
    DataManager* dm = nullptr;
};

}  // namespace

TEST_F(EnergyTest, CatchUpAtSceneStartRoundsHalvesToEven) {
    struct Case {
        const char* name;
        int energy, maxEnergy;
        double secondsAgo;
        int expected;
    };
    // Elapsed time is divided by 600 s and rounded to the nearest whole period, ties going to the
    // even number: 2.5 gives 2 and 10 becomes 12, while 3.5 gives 4 and 10 becomes 14. The cap is
    // applied after that, so 99 plus ten units ends at 100.
    const Case cases[] = {
        {"1500 s is 2.5 periods", 10, 100, 1500, 12},
        {"2100 s is 3.5 periods", 10, 100, 2100, 14},
        {"360 s is 0.6 of a period", 10, 100, 360, 11},
        {"290 s is under half a period", 10, 100, 290, 10},
        {"the clock was set back an hour", 10, 100, -3600, 10},
        {"ten periods at 99 of 100", 99, 100, 6000, 100},
        {"a full store stays full", 100, 100, 1800, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScene(c.energy, c.maxEnergy, c.secondsAgo);
        EXPECT_EQ(dm->Energy(), c.expected);
        // The period restarts now, whatever was caught up; a clock set back before the
        // period's start leaves the start where it was.
        EXPECT_EQ(DateTime::FromBinary(dm->GetTimerEnergy()),
                  c.secondsAgo < 0 ? WallClock::Now().AddSeconds(-c.secondsAgo) : WallClock::Now());
        // Each case needs a manager that reads its own file, so the old manager and controllers go
        // first, and the frame lets their destruction take effect before the next StartScene.
        Destroy(&dm->gameObject());
        for (auto* c2 : FindObjectsOfType<ControllerEnergy>())
            Destroy(&c2->gameObject());
        engine.Frame(0.02);
    }
}

TEST_F(EnergyTest, APeriodStartOfZeroFillsToTheCap) {
    StartScene(3, 80, 0, 600, 1, /*timeStartRepair=*/0);
    EXPECT_EQ(dm->Energy(), 80);
}

// Set back an hour, the clock must first come back to the period's start: the next unit
// comes one period after that start, not one period after the scene started.
TEST_F(EnergyTest, AfterTheClockWasSetBackTheNextUnitComesOnePeriodAfterThePeriodsOwnStart) {
    // The stored start lies 3600 s ahead, so the first unit is due at 3600 + 600 = 4200 s. The
    // runs stop at 4199 s (still 10) and 4200.5 s (11), then at 4790.5 s (still 11) and 4805.5 s
    // (12), on either side of each deadline.
    StartScene(10, 100, -3600);
    clock.SetMode(FakeClock::Mode::EngineTime);
    engine.RunSeconds(3600 + 599, 10);
    EXPECT_EQ(dm->Energy(), 10);
    engine.RunSeconds(1.5, 10);
    EXPECT_EQ(dm->Energy(), 11);
    engine.RunSeconds(590, 10);
    EXPECT_EQ(dm->Energy(), 11);
    engine.RunSeconds(15, 10);
    EXPECT_EQ(dm->Energy(), 12);
}

TEST_F(EnergyTest, TheTimerReportsThePeriodLeftAndAddsAtItsEnd) {
    ControllerEnergy* c = StartScene(98, 100, 0);
    TimerLog timer;
    c->AddEnergyTimerListener(&timer);
    EXPECT_TRUE(c->IsNeedActivateTimer());
    // 300 of 600 s are left, hence a fill of 0.5.
    clock.Advance(300);
    engine.Frame(0.02);
    ASSERT_EQ(timer.fills.size(), 1u);
    EXPECT_FLOAT_EQ(timer.fills[0], 0.5f);
    // Now 601 s into a 600 s period. One frame makes two reports: the overdue remainder, just
    // below zero, and then the 1.0 caused by the added unit.
    clock.Advance(301);
    engine.Frame(0.02);
    ASSERT_EQ(timer.fills.size(), 3u);
    EXPECT_LT(timer.fills[1], 0.0f);  // overdue
    EXPECT_EQ(timer.fills[2], 1.0f);  // the change notice empties the fill
    EXPECT_EQ(dm->Energy(), 99);
    // The new period counts from the frame that added the unit, not from the old deadline, so the
    // one second of delay is not made up.
    EXPECT_EQ(c->OldDateTime(), WallClock::Now().AddSeconds(600));
    clock.Advance(601);
    engine.Frame(0.02);
    EXPECT_EQ(dm->Energy(), 100);
    EXPECT_FALSE(c->IsNeedActivateTimer());  // full: the timer stops
    // Only the count is kept, since the point is that a full store sends no further reports,
    // however long the clock runs.
    size_t heard = timer.fills.size();
    clock.Advance(5000);
    engine.RunFrames(3);
    EXPECT_EQ(timer.fills.size(), heard);
    EXPECT_EQ(dm->Energy(), 100);
    // The controller was given a pointer to a local, so it has to be withdrawn before the test
    // returns.
    c->RemoveEnergyTimerListener(&timer);
}

TEST_F(EnergyTest, AfterAFullSpellTheFirstUnitComesBackAtOnce) {
    ControllerEnergy* c = StartScene(100, 100, 0);
    EXPECT_FALSE(c->IsNeedActivateTimer());
    clock.Advance(2000);
    engine.RunFrames(2);
    EXPECT_TRUE(dm->SpendEnergy(5));
    EXPECT_TRUE(c->IsNeedActivateTimer());
    // 95 becomes 96 and no more, although 2000 s hold three whole periods: a running controller
    // adds one unit for an expired period and starts the next from this frame. That is why 599 s
    // later nothing has come and 601 s later the next unit has.
    engine.Frame(0.02);
    EXPECT_EQ(dm->Energy(), 96);  // the period had long run out
    clock.Advance(599);
    engine.Frame(0.02);
    EXPECT_EQ(dm->Energy(), 96);
    clock.Advance(2);
    engine.Frame(0.02);
    EXPECT_EQ(dm->Energy(), 97);
}

TEST_F(EnergyTest, TheNotificationPlanFollowsTheEnergy) {
    // The bodies are the texts of their keys in the player's language.
    const std::string comeBack = DLocalizationManager::Instance()->GetLocalText("Push_Text");
    const std::string full = DLocalizationManager::Instance()->GetLocalText("push_energy_full");
    ASSERT_FALSE(comeBack.empty());
    ASSERT_FALSE(full.empty());
    // The two notices are told apart by their text below, so the texts have to differ.
    ASSERT_NE(comeBack, full);
    StartScene(95, 100, 0, 600, 2);
    const std::int64_t nowUtc = WallClock::UtcNow().Ticks();
    ASSERT_EQ(Scheduled().size(), 2u);
    // These refer to entries of the current plan, which a change of energy replaces, so the checks
    // after AddEnergy and SpendEnergy ask Scheduled() again.
    const ScheduledNotification& reminder = Scheduled()[0];
    const ScheduledNotification& fullNote = Scheduled()[1];
    EXPECT_EQ(reminder.notification.text, comeBack);
    // Twelve hours from now, and then again at the same interval.
    EXPECT_EQ(reminder.fireUtcTicks - nowUtc, 43200 * DateTime::TicksPerSecond);
    EXPECT_EQ(reminder.notification.repeatInterval, 43200.0);
    EXPECT_EQ(reminder.notification.smallIcon, "icon_small");
    EXPECT_EQ(reminder.notification.largeIcon, "icon_big");
    EXPECT_EQ(reminder.notification.title, "Quenrith");
    EXPECT_EQ(reminder.notification.number, 1);
    EXPECT_TRUE(reminder.notification.shouldAutoCancel);
    EXPECT_EQ(reminder.channelId, "QuenrithTalvessa");
    EXPECT_EQ(fullNote.notification.text, full);
    // (100 - 95) div 2 = 2 periods of 600 s.
    EXPECT_EQ(fullNote.fireUtcTicks - nowUtc, 1200 * DateTime::TicksPerSecond);
    EXPECT_EQ(fullNote.notification.smallIcon, "icon_small_2");
    EXPECT_EQ(fullNote.notification.largeIcon, "icon_big_2");

    // Every change replaces both; at the cap only the reminder remains.
    clock.Advance(60);
    // 95 + 5 reaches the cap, leaving nothing to announce. The minute that passed first shows that
    // the reminder is planned anew: its twelve hours count from this change, not from the scene's
    // start.
    dm->AddEnergy(5);
    ASSERT_EQ(Scheduled().size(), 1u);
    EXPECT_EQ(Scheduled()[0].notification.text, comeBack);
    EXPECT_EQ(Scheduled()[0].fireUtcTicks - WallClock::UtcNow().Ticks(), 43200 * DateTime::TicksPerSecond);
    // Down to 90, so (100 - 90) div 2 = 5 periods of 600 s, or 3000 s, counted in full from the
    // moment of spending.
    EXPECT_TRUE(dm->SpendEnergy(10));
    ASSERT_EQ(Scheduled().size(), 2u);
    EXPECT_EQ(Scheduled()[1].fireUtcTicks - WallClock::UtcNow().Ticks(), 3000 * DateTime::TicksPerSecond);
}

TEST_F(EnergyTest, NoEnergyFullNoticeWithoutRegeneration) {
    // With 0 units per period the store never fills and the number of periods left would be a
    // division by zero, so only the reminder is planned.
    StartScene(50, 100, 0, 600, 0);
    EXPECT_EQ(Scheduled().size(), 1u);
}

TEST_F(EnergyTest, ADestroyedControllerStopsListening) {
    ControllerEnergy* c = StartScene(50, 100, 0);
    Destroy(&c->gameObject());
    // The frame completes the destruction before the energy changes.
    engine.Frame(0.02);
    dm->AddEnergy(5);  // must not reach the destroyed controller
    EXPECT_EQ(dm->Energy(), 55);
    EXPECT_EQ(Scheduled().size(), 2u);  // the plan made before stays
}

TEST_F(EnergyTest, AMissingOrBrokenConfigFallsBackToTheDefaultPeriod) {
    dm = StartManager();
    ControllerEnergy* c = GameObject::Create("C")->AddComponent<ControllerEnergy>();
    c->Init(nullptr);
    ASSERT_NE(c->Config(), nullptr);
    EXPECT_EQ(c->Config()->TimeReplenishEnergy, 10.0f);
    auto broken = std::make_shared<EnergyConfig>();
    // A period of 0 gives no countdown to measure, so the controller uses 10 s instead, seen here
    // through its deadline. The null config above ends at the same period.
    broken->TimeReplenishEnergy = 0;
    ControllerEnergy* d = GameObject::Create("D")->AddComponent<ControllerEnergy>();
    d->Init(broken);
    EXPECT_EQ(d->OldDateTime(), WallClock::Now().AddSeconds(10));
}

TEST_F(EnergyTest, TheChannelIsRegisteredAsTheGameNamesIt) {
    // The result is not needed; the call makes sure the controller exists before its channel is
    // looked up.
    NotificationsController::Instance();
    const NotificationChannel* ch = LocalNotifications::Get().FindChannel("QuenrithTalvessa");
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->name, "Default Channel");
    EXPECT_EQ(ch->description, "Generic Notifications");
    EXPECT_EQ(ch->importance, NotificationImportance::High);
    EXPECT_TRUE(ch->canShowBadge);
    EXPECT_FALSE(ch->enableLights);
    EXPECT_FALSE(ch->enableVibration);
    EXPECT_FALSE(ch->canBypassDnd);
}
