// The analytics a player's session leaves, played through the screens of the
// shipped game: the start, a level that fails, is rewound, won and left for the
// next one. Every line is one JSON object with the event's keys and the version.
#include <gtest/gtest.h>

#include <fstream>

#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/util/application_ext.h"
#include "platform/analytics.h"
#include "platform/storage.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::GameModeEnum;

namespace {

std::vector<Json> Lines(const std::string& path) {
    AnalyticsService::Get().Flush();
    std::vector<Json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto e = Storage::ParseJson(line);
        EXPECT_TRUE(e.has_value() && e->is_object()) << "not one JSON object: " << line;
        if (e) out.push_back(*e);
    }
    return out;
}

GameModeEnum Mode() {
    return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode();
}

}  // namespace

TEST(AnalyticsSequence, AFailedThenWonLevelLeavesExactlyItsEvents) {
    scenario::Driver d;
    ASSERT_TRUE(d.OpenLevel(2));
    ASSERT_TRUE(d.StartLevel());
    // Without help the van hits the girl: the fail popup reports the failure.
    ASSERT_TRUE(d.YieldUntil([] { return Mode() == GameModeEnum::FailMode; }, 10, "the failure"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupFail"); }, 5, "the fail popup"));
    const int energyAtFailure = game::DataManager::Instance()->Energy();
    // Rewound, the hatch opened, played again: a win, and on to the next level.
    ASSERT_TRUE(d.Click("ScreenPopupFail/resetTimeButton"));
    ASSERT_TRUE(d.YieldUntil([] { return Mode() == GameModeEnum::TacticalMode; }, 20, "tactical mode"));
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
    ASSERT_TRUE(d.YieldUntil([] { return Mode() == GameModeEnum::WinMode; }, 20, "the win"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupWin"); }, 2, "the win popup"));
    ASSERT_TRUE(d.Click("ScreenPopupWin/nextButton"));
    // A development build's stand-in interstitial comes first.
    if (GameObject* fake = storetest::AdWidget("Fake/FakePanel"); fake && fake->activeInHierarchy()) {
        ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
    }
    ASSERT_TRUE(d.YieldUntil(
        [] {
            auto* root = FindObjectOfType<game::Quenrith>();
            return root && root->ControllerLevels() && root->ControllerLevels()->CurrentLevelInfo() &&
                   root->ControllerLevels()->CurrentLevelInfo()->idLevel == 3;
        },
        5, "the next level"));

    const std::vector<Json> events = Lines(d.dataFolder() + "/" + AnalyticsFiles::Events);
    struct Expected {
        const char* name;
        Json properties;
    };
    const std::string version = game::ApplicationExt::version();
    const Expected expected[] = {
        {"START_APK", {{"APP_VERSION", version}}},
        {"LVL_START", {{"LVL", 2}, {"APP_VERSION", version}}},
        {"FAIL", {{"LVL", 2}, {"ENERGY", energyAtFailure}, {"APP_VERSION", version}}},
        {"LVL_START", {{"LVL", 3}, {"APP_VERSION", version}}},
    };
    ASSERT_EQ(events.size(), std::size(expected)) << Json(events).dump();
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(events[i]["event"], expected[i].name);
        EXPECT_TRUE(events[i]["time"].is_string());
        // The properties, keys in order.
        EXPECT_EQ(events[i]["properties"], expected[i].properties);
        EXPECT_EQ(events[i]["properties"].dump(), expected[i].properties.dump());
    }
    // The two further clients report only their own start.
    const std::vector<Json> social = Lines(d.dataFolder() + "/" + AnalyticsFiles::Social);
    const std::vector<Json> app = Lines(d.dataFolder() + "/" + AnalyticsFiles::App);
    ASSERT_EQ(social.size(), 1u);
    EXPECT_EQ(social[0]["event"], "fb_mobile_activate_app");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0]["event"], "Analytics_Ping");
}
