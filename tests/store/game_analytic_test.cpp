// The game's analytics events: names, property keys in order, the version, and
// the start of the three clients.
#include <gtest/gtest.h>

#include <fstream>

#include "game/analytics/firebase_fb_analytics.h"
#include "game/analytics/game_analytic.h"
#include "platform/log.h"
#include "store/store_fixture.h"

using namespace storetest;

namespace {

// The tests send events through the game's own calls and judge them by what reaches the files on
// disk, so the whole path from call to written line is covered.
class GameAnalyticTest : public StoreGameTest {
protected:
    // Every line of the event client's file, parsed.
    std::vector<Json> Events() {
        // Lines may still be waiting to be written, so the file is read after a flush. A line that
        // does not parse fails the test but is left out of the result, which makes the list
        // shorter and shifts the indexes after it.
        AnalyticsService::Get().Flush();
        std::vector<Json> out;
        std::ifstream in(DataFile(AnalyticsFiles::Events));
        for (std::string line; std::getline(in, line);) {
            auto parsed = Storage::ParseJson(line);
            EXPECT_TRUE(parsed.has_value()) << line;
            if (parsed) out.push_back(*parsed);
        }
        return out;
    }
    // Gives the keys in the order in which the parsed object yields them, so comparing with a list
    // checks the order as well as the names. A Fail event gives LVL, ENERGY, APP_VERSION. An event
    // without properties gives an empty list.
    static std::vector<std::string> Keys(const Json& event) {
        std::vector<std::string> keys;
        if (event.contains("properties"))
            for (auto it = event["properties"].begin(); it != event["properties"].end(); ++it)
                keys.push_back(it.key());
        return keys;
    }
};

}  // namespace

TEST_F(GameAnalyticTest, EveryEventCarriesItsKeysInOrderAndTheVersionLast) {
    Start();
    struct Case {
        std::function<void()> send;
        const char* name;
        std::vector<std::string> keys;
        // Holds the values except the version, which is the same for all cases and is checked
        // separately at the end of the loop.
        Json values;
    };
    // Keys are compared exactly as spelled, including the lower-case rate and the LVl of the ads
    // event. A change of case in the game's code fails here, as it would give a different key to
    // whoever reads the events.
    const Case cases[] = {
        {[] { GameAnalytic::StartApk(); }, "START_APK", {"APP_VERSION"}, Json::object()},
        {[] { GameAnalytic::BuyProduct(GameProductEnum::Energy3); },
         "BUY_PRODUCT",
         {"PRODUCT", "APP_VERSION"},
         {{"PRODUCT", "Energy3"}}},
        {[] { GameAnalytic::OpenShop("menu"); }, "OPEN_SHOP", {"SCENE", "APP_VERSION"}, {{"SCENE", "menu"}}},
        {[] { GameAnalytic::StartLvl(7); }, "LVL_START", {"LVL", "APP_VERSION"}, {{"LVL", 7}}},
        {[] { GameAnalytic::ChangeLng(TypeLanguageEnum::English, TypeLanguageEnum::Russian); },
         "LANGUAGE",
         {"OLD", "NEW", "APP_VERSION"},
         {{"OLD", "English"}, {"NEW", "Russian"}}},
        {[] { GameAnalytic::Rate(4); }, "RATE", {"rate", "APP_VERSION"}, {{"rate", 4}}},
        {[] { GameAnalytic::Ads("double", 3); },
         "ADS_REWARD",
         {"ADS", "LVl", "APP_VERSION"},
         {{"ADS", "double"}, {"LVl", 3}}},
        {[] { GameAnalytic::Fail(5, 40); },
         "FAIL",
         {"LVL", "ENERGY", "APP_VERSION"},
         {{"LVL", 5}, {"ENERGY", 40}}},
        {[] { GameAnalytic::Low(5, 2); },
         "LOW_ENERGY",
         {"LVL", "ENERGY", "APP_VERSION"},
         {{"LVL", 5}, {"ENERGY", 2}}},
    };
    // Starting the game already writes events, so the cases are found by offset. With one event
    // from the start, case 0 is events[1] and case 8 is events[9]. The size check below is an
    // ASSERT because these indexes depend on it.
    const size_t before = Events().size();
    for (const Case& c : cases)
        c.send();
    std::vector<Json> events = Events();
    ASSERT_EQ(events.size(), before + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Json& e = events[before + i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e["event"], c.name);
        EXPECT_TRUE(e["time"].is_string());
        EXPECT_EQ(Keys(e), c.keys);
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            EXPECT_EQ(e["properties"][it.key()], it.value()) << it.key();
        EXPECT_EQ(e["properties"]["APP_VERSION"], ApplicationExt::version());
    }
}

TEST_F(GameAnalyticTest, TheVersionIsPlainOutsideDevelopmentBuilds) {
    for (bool development : {true, false}) {
        SCOPED_TRACE(development);
        // Each round has a fresh folder, made before Start so that the game writes there. Stop
        // ends the game at the bottom of the loop, before the folder is destroyed with the round.
        testsupport::TempDataFolder folder;
        GameSetup s;
        s.development = development;
        Start(s);
        GameAnalytic::StartLvl(2);
        AnalyticsService::Get().Flush();
        std::ifstream in(folder.File(AnalyticsFiles::Events));
        std::string line, last;
        // The start writes its own event ahead of this one, so the last line is the LVL_START just
        // sent.
        while (std::getline(in, line))
            last = line;
        auto e = Storage::ParseJson(last);
        ASSERT_TRUE(e.has_value()) << last;
        // A raw version of 1.0.0 must be reported as test_1.0.0 by a development build and as
        // 1.0.0 by any other.
        EXPECT_EQ((*e)["properties"]["APP_VERSION"],
                  development ? "test_" + Application::rawVersion() : Application::rawVersion());
        Stop();
    }
}

TEST_F(GameAnalyticTest, TheClientStartsWithTheGameOnlyWhenAnalyticsIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        testsupport::TempDataFolder folder;
        GameSetup s;
        s.analytics = on;
        Start(s);
        EXPECT_EQ(GameManager::Instance()->HasAnalyticsClient(), on);
        // Sent in both rounds: with analytics off the call must be harmless and leave no line.
        GameAnalytic::StartLvl(3);
        AnalyticsService::Get().Flush();
        std::ifstream in(folder.File(AnalyticsFiles::Events));
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);)
            names.push_back((*Storage::ParseJson(line))["event"]);
        // START_APK comes from starting the game, not from a call in this test. With analytics off
        // the list is empty whether the file is empty or was not created.
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"START_APK", "LVL_START"} : std::vector<std::string>{};
        EXPECT_EQ(names, expected);
        Stop();
    }
}

TEST_F(GameAnalyticTest, TheTestButtonSendsEveryEventOnceWithTestValues) {
    Start();
    const size_t before = Events().size();
    GameAnalytic::SendTestEvents();
    std::vector<Json> events = Events();
    // The offsets used below follow the order of the names list: before + 3 is LVL_START, before +
    // 6 is ADS_REWARD. An event added to or moved within SendTestEvents means changing this count,
    // the list and the offsets together.
    ASSERT_EQ(events.size(), before + 9);
    std::vector<std::string> names;
    for (size_t i = before; i < events.size(); ++i)
        names.push_back(events[i]["event"]);
    EXPECT_EQ(names, (std::vector<std::string>{"START_APK", "BUY_PRODUCT", "OPEN_SHOP", "LVL_START",
                                               "LANGUAGE", "RATE", "ADS_REWARD", "FAIL", "LOW_ENERGY"}));
    EXPECT_EQ(events[before + 1]["properties"]["PRODUCT"], "Energy1");
    EXPECT_EQ(events[before + 3]["properties"]["LVL"], -1);
    // Old and new language are the same here, so the event is sent even when nothing changes.
    EXPECT_EQ(events[before + 4]["properties"]["OLD"], "English");
    EXPECT_EQ(events[before + 4]["properties"]["NEW"], "English");
    EXPECT_EQ(events[before + 5]["properties"]["rate"], -5);
    EXPECT_EQ(events[before + 6]["properties"]["ADS"], "test");
    EXPECT_EQ(events[before + 6]["properties"]["LVl"], 0);
    EXPECT_EQ(events[before + 7]["properties"]["ENERGY"], 1);
    EXPECT_EQ(events[before + 8]["properties"]["ENERGY"], -1);
}

TEST_F(GameAnalyticTest, TheTwoFurtherClientsReportOnlyTheirOwnStart) {
    Start();
    GameObject* first = GameObject::Create("FirebaseFBAnalytics");
    first->AddComponent<FirebaseFBAnalytics>();
    // The second object has another name but the same component, so it is the component's type
    // that makes it a duplicate. If it stayed and started the clients too, the files below could
    // hold two lines each.
    GameObject* second = GameObject::Create("FirebaseFBAnalytics2");
    second->AddComponent<FirebaseFBAnalytics>();
    engine->RunFrames(5);
    EXPECT_EQ(FindObjectsOfType<FirebaseFBAnalytics>().size(), 1u) << "a later one removes itself";
    // The answer to the dependency check can come from the worker thread. The first Flush lets it
    // arrive, the frame gives the main thread a turn, and the second Flush writes what was logged
    // in between.
    AnalyticsService::Get().Flush();
    engine->RunFrames(1);
    AnalyticsService::Get().Flush();
    auto lines = [&](const char* file) {
        std::vector<std::string> names;
        std::ifstream in(DataFile(file));
        for (std::string line; std::getline(in, line);)
            names.push_back((*Storage::ParseJson(line))["event"]);
        return names;
    };
    EXPECT_EQ(lines(AnalyticsFiles::Social), std::vector<std::string>{"fb_mobile_activate_app"});
    EXPECT_EQ(lines(AnalyticsFiles::App), std::vector<std::string>{"Analytics_Ping"});
}

TEST_F(GameAnalyticTest, AFailedDependencyCheckIsOnlyLogged) {
    Start();
    // The status has to be set before the component is created, since its start sets off the
    // check. The log capture is opened before that too, so that the error cannot be missed.
    AnalyticsService::Get().app().SetStatus(DependencyStatus::UnavailableMissing);
    LogCapture log;
    GameObject::Create("FirebaseFBAnalytics")->AddComponent<FirebaseFBAnalytics>();
    engine->RunFrames(3);
    AnalyticsService::Get().Flush();
    engine->RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "UnavailableMissing"), 1);
    // The file must be absent, not merely empty: after a failed check nothing is logged through
    // this client, not even the ping.
    EXPECT_FALSE(std::filesystem::exists(DataFile(AnalyticsFiles::App)));
}
