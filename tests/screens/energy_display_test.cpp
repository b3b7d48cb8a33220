// The energy display on the level's top bar, read from the screen as a player
// sees it: the counter runs to each new value, the cap is written plainly, the
// fill follows the regeneration period, endless energy shows only its icon.
#include <gtest/gtest.h>

#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_top_bar.h"
#include "platform/log.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::DataManager;

namespace {

const char* kEnergyText = "ScreenTopBar/energyText";

struct EnergyDisplayTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override { ASSERT_TRUE(d.OpenLevel(2)); }
    DataManager& data() { return *DataManager::Instance(); }
    game::ScreenTopBar& bar() { return *game::GUIController::Instance()->FoundScreen<game::ScreenTopBar>(); }
};

}  // namespace

TEST_F(EnergyDisplayTest, TheCounterRunsToANewValueWithinASecondAndEndsOnIt) {
    data().AddEnergy(20 - data().Energy());
    ASSERT_TRUE(d.YieldUntil([&] { return d.Text(kEnergyText) == "20/100"; }, 3, "20/100"));
    data().AddEnergy(50);  // a pack bought
    d.Yield(1);
    std::string first = d.Text(kEnergyText);
    EXPECT_NE(first, "20/100");
    EXPECT_NE(first, "70/100") << "the counter jumped instead of running";
    // Values seen on the way only grow, and the last one is the exact target.
    std::int64_t last = 20;
    int frames = 0;
    while (d.Text(kEnergyText) != "70/100" && frames < 120) {
        std::int64_t shown = bar().energyViewer.DisplayedEnergy();
        EXPECT_GE(shown, last);
        last = shown;
        d.Yield(1);
        ++frames;
    }
    EXPECT_EQ(d.Text(kEnergyText), "70/100");
    EXPECT_LE(frames, 72) << "about a second at 60 frames a second";
    d.Yield(30);
    EXPECT_EQ(d.Text(kEnergyText), "70/100");
}

TEST_F(EnergyDisplayTest, ValuesAreGroupedAndTheCapIsPlain) {
    struct Case {
        const char* name;
        int cap, energy;
        const char* shown;
    } cases[] = {
        {"empty", 100, 0, "0/100"},
        {"full", 100, 100, "100/100"},
        {"thousands grouped, cap plain", 2000, 1500, "1 500/2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().AddMaxEnergy(c.cap - data().EnergyInfo().MaxEnergy);
        data().AddEnergy(c.energy - data().Energy());
        ASSERT_EQ(data().Energy(), c.energy);
        EXPECT_TRUE(d.YieldUntil([&] { return d.Text(kEnergyText) == c.shown; }, 5, c.shown))
            << "shows " << d.Text(kEnergyText);
    }
}

TEST_F(EnergyDisplayTest, EndlessEnergyShowsOnlyTheInfinityIcon) {
    EXPECT_TRUE(d.IsVisible(kEnergyText));
    EXPECT_TRUE(d.IsVisible("ScreenTopBar/timerFill"));
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/iconInfinity"));
    data().EndlessEnergy();
    d.Yield(1);
    EXPECT_TRUE(d.IsVisible("ScreenTopBar/iconInfinity"));
    EXPECT_FALSE(d.IsVisible(kEnergyText));
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/timerFill"));
    // What is drawn agrees: no energy text in the draw list.
    for (const UiDrawItem& item : d.DrawList())
        EXPECT_EQ(item.text.find("/100"), std::string::npos) << item.text;
}

TEST_F(EnergyDisplayTest, TheFillShowsHowMuchOfThePeriodHasRun) {
    Image* fill = d.Widget("ScreenTopBar/timerFill")->GetComponent<Image>();
    ASSERT_NE(fill, nullptr);
    // Below the cap the period runs; the fill grows from empty towards full.
    data().AddEnergy(-10);
    d.YieldSeconds(1);
    float early = fill->fillAmount();
    d.YieldSeconds(30);
    float later = fill->fillAmount();
    EXPECT_GT(later, early);
    EXPECT_NEAR(later - early, 30.0f / 120.0f, 0.02f) << "a period is 120 s in the shipped energy settings";
    // An energy change restarts the display of the period: empty again.
    bar().energyViewer.OnEnergyTimerFill(1.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    bar().energyViewer.OnEnergyTimerFill(0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
}

TEST_F(EnergyDisplayTest, TheBarGoesQuietlyAfterTheEnergyControllerIsGone) {
    game::ControllerEnergy* controller = game::Quenrith::Instance()->ControllerEnergy();
    ASSERT_NE(controller, nullptr);
    LogCapture log;
    DestroyImmediate(&controller->gameObject());
    DestroyImmediate(&bar().gameObject());
    d.Yield(2);
    data().AddEnergy(-5);  // no listener left behind to be called
    d.Yield(2);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}
