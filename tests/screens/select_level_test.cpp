// The level selection in the shipped game, played through taps and keys: pages of
// three, the finished / current / locked looks and the watch-to-open button, starting
// a level, opening one for a video, the glide to the current page, the game state
// while it is shown, the special offer, the language and the keyboard.
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_select_level.h"
#include "game/store/admob_controller.h"
#include "game/util/application_ext.h"
#include "game/util/toast.h"
#include "platform/advertising.h"
#include "platform/log.h"
#include "store/ad_taps.h"
#include "store/quick_ads.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::ButtonSelectLevel;
using game::ScreenSelectLevel;

namespace {

int StartedLevel() {
    auto* root = FindObjectOfType<game::Quenrith>();
    auto* levels = root ? root->ControllerLevels() : nullptr;
    return levels && levels->CurrentLevelInfo() ? levels->CurrentLevelInfo()->idLevel : -1;
}

struct SelectLevelTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override { CloseComics(); }
    void CloseComics() {
        if (!d.IsShown("ScreenComics")) return;
        d.Key(KeyCode::Escape);
        d.YieldSeconds(0.3);
    }
    ScreenSelectLevel* Screen() { return game::GUIController::Instance()->FoundScreen<ScreenSelectLevel>(); }
    // Opens the selection from the main menu and lets it settle (and glide).
    void OpenFromMenu() {
        ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
        d.YieldSeconds(1.0);
        ASSERT_TRUE(d.IsShown("ScreenSelectLevel"));
    }
    // Closes whatever advertising stands in front (the development build's fake panel
    // in front of the network's), as a player does.
    void CloseAds() {
        if (GameObject* fake = storetest::AdWidget("Fake/FakePanel"); fake && fake->activeInHierarchy()) {
            ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
        }
        if (LocalAdNetwork::Get().panel()) {
            ASSERT_TRUE(storetest::WatchAdToTheEnd(d));
        }
    }
    ButtonSelectLevel* Button(int id) {
        ButtonSelectLevel* b = Screen()->ButtonOf(id);
        EXPECT_TRUE(b) << "no button for level " << id;
        return b;
    }
    // The widget path of a level's button (or of a part of it) from the screen's root.
    std::string Path(int id, const std::string& below = "") {
        ButtonSelectLevel* b = Button(id);
        if (!b) return "ScreenSelectLevel/none";
        std::string path = below;
        for (GameObject* g = &b->gameObject(); g && g != &Screen()->gameObject(); g = g->parent())
            path = path.empty() ? g->name() : g->name() + "/" + path;
        return "ScreenSelectLevel/" + path;
    }
    std::string ToastText() {
        auto* toast = FindObjectOfType<game::CustomToast>();
        return toast && toast->text ? toast->text->text : std::string();
    }
    const std::vector<game::LevelInfo>& Catalogue() { return game::SceneControllerLevels()->GetLevelsInfo(); }
    // The look of a button: "current", "finished" or "locked", and "+video" when it offers one.
    std::string Look(int id) {
        ButtonSelectLevel* b = Button(id);
        if (!b) return "?";
        Color back = b->backButton->color;
        std::string look = back == b->currentColor    ? "current"
                           : back == b->finishedColor ? "finished"
                           : back == b->blockColor    ? "locked"
                                                      : "?";
        if (look == "locked") {
            EXPECT_TRUE(b->closeTransform->activeSelf()) << "a locked level shows its lock";
            EXPECT_FALSE(b->selectButton->interactable);
        } else {
            EXPECT_FALSE(b->closeTransform->activeSelf());
            EXPECT_TRUE(b->selectButton->interactable);
        }
        if (b->skipTransform->activeSelf()) look += "+video";
        return look;
    }
};

// A build as players get it (no development stand-ins): the network's own videos,
// quick ones, set up before the game starts.
struct PlayersAds {
    explicit PlayersAds(double fill = 1.0) {
        AdNetworkSettings ads = storetest::QuickAds();
        ads.fill = fill;
        SetLaunchAdSettings(ads);
        game::ApplicationExt::SetDevelopmentForTests(false);
    }
    ~PlayersAds() {
        SetLaunchAdSettings(AdNetworkSettings{});
        game::ApplicationExt::SetDevelopmentForTests(std::nullopt);
    }
};

struct SelectLevelVideoTest : PlayersAds, SelectLevelTest {};

struct SelectLevelNoVideoTest : PlayersAds, SelectLevelTest {
    SelectLevelNoVideoTest() : PlayersAds(0.0) {}
};

}  // namespace

TEST_F(SelectLevelTest, SevenLevelsGiveThreePagesOfThreeThreeAndOne) {
    auto seven = std::make_shared<game::LevelConfig>();
    seven->LevelsInformation.assign(Catalogue().begin(), Catalogue().begin() + 7);
    game::SceneControllerLevels()->Init(seven);
    OpenFromMenu();
    ASSERT_EQ(Screen()->Pages().size(), 3u);
    std::vector<size_t> perPage;
    for (const auto& page : Screen()->Pages())
        perPage.push_back(page->buttonSelectList.size());
    EXPECT_EQ(perPage, (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(Screen()->scrollSnap->pageCount(), 3);
    EXPECT_EQ(Screen()->scrollSnap->indicators().size(), 3u);
    // The buttons keep the catalogue's order across the pages.
    EXPECT_EQ(Screen()->Pages()[2]->buttonSelectList[0]->IdLevel(), seven->LevelsInformation[6].idLevel);
    EXPECT_FALSE(d.IsInteractable("ScreenSelectLevel/prevButton")) << "off at the first page";
    EXPECT_TRUE(d.IsInteractable("ScreenSelectLevel/nextButton"));
}

TEST_F(SelectLevelTest, ANewProfileShowsTheFirstLevelCurrentAndOnlyTheNextOneForAVideo) {
    OpenFromMenu();
    const auto& levels = Catalogue();
    ASSERT_GE(levels.size(), 4u);
    // A new profile holds the first catalogue level: open from the start.
    EXPECT_TRUE(game::DataManager::Instance()->IsLevelCompleted(levels[0].idLevel));
    EXPECT_EQ(Look(levels[0].idLevel), "current");
    EXPECT_EQ(Look(levels[1].idLevel), "locked+video");
    for (size_t i = 2; i < levels.size(); ++i)
        EXPECT_EQ(Look(levels[i].idLevel), "locked") << levels[i].idLevel;
    // The badge: the current level's close look; names in the player's language.
    ButtonSelectLevel* first = Button(levels[0].idLevel);
    EXPECT_FALSE(first->complexityOpen->activeSelf());
    EXPECT_TRUE(first->complexityClose->activeSelf());
    EXPECT_EQ(d.Text(Path(levels[0].idLevel, "nameText")), "Watch Your Step");
    EXPECT_EQ(d.Text(Path(levels[0].idLevel, "complexityBackGround/complexityText")), "Easy");
}

TEST_F(SelectLevelTest, LooksFollowTheProfileAndTheDifficulty) {
    const auto& levels = Catalogue();
    game::DataManager* data = game::DataManager::Instance();
    data->LevelCompleted(levels[1].idLevel);
    data->LevelCompleted(levels[2].idLevel);
    data->LevelCompleted(levels[4].idLevel);  // opened out of order (a video, say)
    OpenFromMenu();
    EXPECT_EQ(Look(levels[0].idLevel), "finished");
    EXPECT_EQ(Look(levels[1].idLevel), "finished");
    EXPECT_EQ(Look(levels[2].idLevel), "finished");
    EXPECT_EQ(Look(levels[3].idLevel), "locked+video");
    EXPECT_EQ(Look(levels[4].idLevel), "current") << "the most recently opened, not the highest";
    EXPECT_EQ(Look(levels[5].idLevel), "locked+video");
    EXPECT_EQ(Look(levels[6].idLevel), "locked");
    ButtonSelectLevel* finished = Button(levels[0].idLevel);
    EXPECT_TRUE(finished->complexityOpen->activeSelf());
    EXPECT_FALSE(finished->complexityClose->activeSelf());
    // Badge colours by difficulty.
    for (const game::LevelInfo& l : levels) {
        ButtonSelectLevel* b = Button(l.idLevel);
        Color want = l.complexityLevel == game::TypeComplexityLevel::Hard     ? b->hardColor
                     : l.complexityLevel == game::TypeComplexityLevel::Middle ? b->middleColor
                                                                              : b->easyColor;
        EXPECT_EQ(b->complexityBackGround->color, want) << l.idLevel;
    }
}

TEST_F(SelectLevelTest, AnOpenLevelStartsALockedOneDoesNot) {
    const auto& levels = Catalogue();
    OpenFromMenu();
    ASSERT_TRUE(d.Click(Path(levels[2].idLevel)));  // a locked level: the tap does nothing
    d.Yield(5);
    EXPECT_EQ(StartedLevel(), -1);
    ASSERT_TRUE(d.Click(Path(levels[0].idLevel)));
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == levels[0].idLevel; }, 5, "the level to start"));
}

TEST_F(SelectLevelTest, AVideoWatchedToTheEndOpensTheNextLevelAndStartsIt) {
    const int next = Catalogue()[1].idLevel;
    OpenFromMenu();
    // A development build shows its fake video; nothing opens until it is watched.
    ASSERT_TRUE(d.Click(Path(next, "skipTransform")));
    ASSERT_NE(storetest::AdWidget("Fake/FakePanel"), nullptr);
    ASSERT_TRUE(storetest::AdWidget("Fake/FakePanel")->activeInHierarchy());
    d.Yield(5);
    EXPECT_FALSE(game::DataManager::Instance()->IsLevelCompleted(next));
    EXPECT_EQ(StartedLevel(), -1);
    ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
    EXPECT_TRUE(game::DataManager::Instance()->IsLevelCompleted(next));
    EXPECT_EQ(game::DataManager::Instance()->GetLastLevel(), next);
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == next; }, 5, "the opened level to start"));
}

TEST_F(SelectLevelVideoTest, TheNetworksVideoOpensTheLevelOnlyWhenWatchedToTheEnd) {
    const int next = Catalogue()[1].idLevel;
    game::DataManager* data = game::DataManager::Instance();
    ASSERT_TRUE(d.YieldUntil([] { return game::AdmobController::AdmobReward::IncentivizedAvailable(); }, 5,
                             "a video to load"));
    OpenFromMenu();
    CloseAds();  // an interstitial may come with the selection
    d.YieldSeconds(0.3);
    // Skipped: the level stays locked, nothing starts, the selection stays.
    ASSERT_TRUE(d.Click(Path(next, "skipTransform")));
    ASSERT_TRUE(LocalAdNetwork::Get().panel().has_value()) << "the network's video is up";
    EXPECT_EQ(LocalAdNetwork::Get().panel()->kind, AdKind::RewardedVideo);
    ASSERT_TRUE(storetest::ClickAd(d, "Network/panel/skipButton"));
    d.Yield(5);
    EXPECT_FALSE(data->IsLevelCompleted(next));
    EXPECT_EQ(StartedLevel(), -1);
    EXPECT_TRUE(d.IsShown("ScreenSelectLevel"));
    EXPECT_EQ(Look(next), "locked+video");
    EXPECT_EQ(ToastText(), "Watch the video to the end to get your reward.");
    // Watched to the end: opened, the most recent, and started.
    ASSERT_TRUE(d.YieldUntil([] { return game::AdmobController::AdmobReward::IncentivizedAvailable(); }, 5,
                             "the next video to load"));
    ASSERT_TRUE(d.Click(Path(next, "skipTransform")));
    EXPECT_FALSE(data->IsLevelCompleted(next)) << "nothing is paid before the end";
    ASSERT_TRUE(storetest::WatchAdToTheEnd(d));
    ASSERT_TRUE(d.YieldUntil([&] { return data->IsLevelCompleted(next); }, 2, "the level to open"));
    EXPECT_EQ(data->GetLastLevel(), next);
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == next; }, 5, "the opened level to start"));
}

TEST_F(SelectLevelNoVideoTest, WithoutAVideoTheButtonSaysSoAndOpensNothing) {
    const int next = Catalogue()[1].idLevel;
    OpenFromMenu();
    d.YieldSeconds(0.5);
    ASSERT_FALSE(game::AdmobController::AdmobReward::IncentivizedAvailable());
    ASSERT_TRUE(d.Click(Path(next, "skipTransform")));
    d.Yield(5);
    EXPECT_FALSE(LocalAdNetwork::Get().panel().has_value());
    EXPECT_EQ(ToastText(), "The video didn't load. Please try again later.");
    EXPECT_FALSE(game::DataManager::Instance()->IsLevelCompleted(next));
    EXPECT_EQ(StartedLevel(), -1);
    EXPECT_TRUE(d.IsShown("ScreenSelectLevel"));
}

TEST_F(SelectLevelTest, ALevelOpenedSinceTheLastShowingIsShownCurrentAndCanBeStarted) {
    const auto& levels = Catalogue();
    OpenFromMenu();
    ASSERT_EQ(Look(levels[3].idLevel), "locked");
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    d.YieldSeconds(0.3);
    for (int i = 1; i <= 3; ++i)
        game::DataManager::Instance()->LevelCompleted(levels[static_cast<size_t>(i)].idLevel);
    OpenFromMenu();
    EXPECT_EQ(Look(levels[2].idLevel), "finished");
    EXPECT_EQ(Look(levels[3].idLevel), "current");
    EXPECT_EQ(Screen()->scrollSnap->currentPage(), 1) << "glided to the current level's page";
    ASSERT_TRUE(d.Click(Path(levels[3].idLevel)));
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == levels[3].idLevel; }, 5, "the level to start"));
}

TEST_F(SelectLevelTest, AfterAWinTheNextScenesSelectionShowsTheNewLevelCurrentAndGlidesToItsPage) {
    // Level 2 (the third of the catalogue, after the two tutorials, first page) is won by
    // opening the hatch at once; the win opens level 3, the first of the second page.
    const auto& levels = Catalogue();
    ASSERT_EQ(levels[2].idLevel, 2);
    ASSERT_EQ(levels[3].idLevel, 3);
    game::DataManager* data = game::DataManager::Instance();
    data->LevelCompleted(1);
    data->LevelCompleted(2);
    ASSERT_TRUE(d.OpenLevel(2));
    ASSERT_TRUE(d.StartLevel());
    d.YieldSeconds(0.2);
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupWin"); }, 30, "the win popup"));
    d.Yield(2);
    ASSERT_EQ(data->GetLastLevel(), 3) << "the win opened the next level";
    ASSERT_TRUE(d.Click("ScreenPopupWin/nextButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == 3; }, 5, "the next level's scene"));
    d.Yield(2);
    LocalAdNetwork::Get().Configure(storetest::QuickAds());
    CloseAds();  // the interstitial between levels
    ASSERT_TRUE(d.StartLevel());
    ASSERT_TRUE(d.Click("ScreenTopBar/chooseLevelButton"));
    d.Yield(2);  // shown, then told so
    ASSERT_TRUE(Screen()->scrollSnap->isLerping()) << "it glides";
    ASSERT_TRUE(d.YieldUntil([&] { return !Screen()->scrollSnap->isLerping(); }, 3, "the glide"));
    EXPECT_EQ(Screen()->scrollSnap->currentPage(), 1);
    EXPECT_EQ(Screen()->scrollSnap->container->anchoredPosition().x, Screen()->scrollSnap->PagePosition(1));
    EXPECT_EQ(Look(3), "current");
    for (int finished : {0, 1, 2})
        EXPECT_EQ(Look(finished), "finished") << finished;
    EXPECT_EQ(Look(4), "locked+video");
}

TEST_F(SelectLevelTest, ShownOverAPausedLevelItPutsBackPauseWhenItCloses) {
    ASSERT_TRUE(d.OpenLevel(2));
    ASSERT_TRUE(d.StartLevel());  // past the intro, the title and the briefing
    game::Quenrith::Instance()->ControllerGameMode()->SetGameMode(game::GameModeEnum::TacticalMode);
    ASSERT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Pause);
    ASSERT_TRUE(d.Click("ScreenTopBar/chooseLevelButton"));
    d.YieldSeconds(0.3);
    CloseAds();  // the interstitial that comes with it takes the keys while it is up
    EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Menu);
    d.Key(KeyCode::Escape);  // as the close button
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
    EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Pause);
}

TEST_F(SelectLevelTest, TheSpecialOfferComesWithTheSelectionWhenItIsDue) {
    game::GameManager::Instance()->ResetAds();
    OpenFromMenu();
    EXPECT_FALSE(d.IsShown("ScreenInApp")) << "not due";
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    d.YieldSeconds(0.3);
    // Interstitials count down to the offer (each watched and closed as a player does).
    LocalAdNetwork::Get().Configure(storetest::QuickAds());
    for (int i = 0; i < 10 && !game::GameManager::Instance()->IsNeedSpecialOffer(); ++i) {
        game::GameManager::Instance()->ShowAds();
        d.Yield(1);
        CloseAds();
    }
    ASSERT_TRUE(game::GameManager::Instance()->IsNeedSpecialOffer());
    d.YieldSeconds(0.3);
    OpenFromMenu();
    EXPECT_TRUE(d.IsShown("ScreenInApp"));
}

TEST_F(SelectLevelTest, NamesFollowTheLanguage) {
    OpenFromMenu();
    const int first = Catalogue()[0].idLevel;
    game::DataManager::Instance()->SetLanguage(game::TypeLanguageEnum::Russian);
    EXPECT_EQ(d.Text(Path(first, "nameText")), "Смотри под колёса");
    EXPECT_EQ(d.Text(Path(first, "complexityBackGround/complexityText")), "Легко");
    EXPECT_EQ(d.Text("ScreenSelectLevel/titleText"), "Выберите уровень");
}

TEST_F(SelectLevelTest, TheKeysTurnThePagesAndStartALevel) {
    const auto& levels = Catalogue();
    for (int i = 1; i <= 3; ++i)
        game::DataManager::Instance()->LevelCompleted(levels[static_cast<size_t>(i)].idLevel);
    d.Key(KeyCode::DownArrow);  // the focus on the menu
    d.Key(KeyCode::DownArrow);
    d.Key(KeyCode::Return);  // Levels
    d.YieldSeconds(1.0);
    EventSystem& events = d.engine().System<EventSystem>();
    auto focusedLevel = [&] {
        Selectable* s = events.focused();
        ButtonSelectLevel* b = s ? s->GetComponent<ButtonSelectLevel>() : nullptr;
        return b ? b->IdLevel() : -1;
    };
    ASSERT_EQ(focusedLevel(), levels[3].idLevel) << "the focus starts on the current level";
    d.Key(KeyCode::LeftArrow);  // back over the page's edge
    EXPECT_EQ(focusedLevel(), levels[2].idLevel);
    EXPECT_EQ(Screen()->scrollSnap->currentPage(), 0);
    d.Key(KeyCode::LeftArrow);
    EXPECT_EQ(focusedLevel(), levels[1].idLevel);
    d.Key(KeyCode::Return);
    ASSERT_TRUE(d.YieldUntil([&] { return StartedLevel() == levels[1].idLevel; }, 5, "the level to start"));
}
