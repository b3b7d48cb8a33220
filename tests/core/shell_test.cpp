/*
 * Checks the session layer in a live engine: how singletons are found, made and emptied, how the
 * game manager counts failures and adverts and changes state, and how level modes drive that
 * state, the level sound and the bottom bar. The level tests build a scene by hand with
 * MakeGameScene, start it through Quenrith::StartGame, then push modes or end events into the mode
 * controller and read the results from the game manager, the audio layer and the buttons. The
 * final test concerns the screen hooks alone and needs no scene.
 */
#include <gtest/gtest.h>

#include "game/core/audio.h"
#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/level_screens_seam.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/store/admob_controller.h"

using namespace engine;
using namespace game;

namespace {

// Adds no behaviour to the Singleton base, so whatever the tests observe about creation, lookup
// and activation comes from the base alone.
class Solo : public Singleton<Solo> {
    ENGINE_COMPONENT(Solo, Singleton<Solo>)
public:
    // Marks an instance: a newly made one holds 0, so a test that wrote 1 can tell its own from
    // another engine's.
    int value = 0;
};
ENGINE_REGISTER(Solo) {}

class ShellTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each runs in an engine of its own
    // and singletons start out absent.
    Engine engine;
};

// Counts the calls the level makes on its objects, in order.
class CountingObject : public BasicObjectGame {
    ENGINE_COMPONENT(CountingObject, BasicObjectGame)
public:
    std::vector<std::string> calls;
    void ActivateChangeState() override { calls.push_back("activate"); }
    void PauseObject() override { calls.push_back("pause"); }
    void ResumeObject() override { calls.push_back("resume"); }
};
ENGINE_REGISTER(CountingObject) {}

// Replaces the level's handling of an end without calling the base, so an end event reaching the
// level is only counted and its last arguments kept.
class RecordingLevel : public Level {
    ENGINE_COMPONENT(RecordingLevel, Level)
public:
    int ends = 0;
    bool lastSuccess = false;
    TypeFailEnum lastFail = TypeFailEnum::None;
    void LevelEnd(bool ok, TypeFailEnum fail, BasicObjectGame*) override {
        ++ends;
        lastSuccess = ok;
        lastFail = fail;
    }
};
ENGINE_REGISTER(RecordingLevel) {}

}  // namespace

TEST_F(ShellTest, SingletonCreatesAnObjectNamedAfterItsType) {
    EXPECT_FALSE(Solo::IsAwake());
    Solo* s = Solo::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject().name(), "Solo");
    EXPECT_TRUE(Solo::IsAwake());
    EXPECT_EQ(Solo::Instance(), s);
    // Kept before the destroy because the component must not be read afterwards. The id is
    // compared rather than the pointer, as a new instance could land at the old address.
    auto firstId = s->instanceId();
    DestroyImmediate(&s->gameObject());
    EXPECT_FALSE(Solo::IsAwake());  // asking never creates
    EXPECT_NE(Solo::Instance()->instanceId(), firstId);
}

TEST_F(ShellTest, SingletonLookupOrder) {
    // A live component is adopted first.
    GameObject* holder = GameObject::Create("Holder");
    Solo* live = holder->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), live);
    // Each step destroys its object so that the next lookup finds no live component and has to
    // fall through to the next rule.
    DestroyImmediate(holder);
    // Then an object named "<Type>(Clone)" without the component gets one.
    GameObject* clone = GameObject::Create("Solo(Clone)");
    Solo* s = Solo::Instance();
    EXPECT_EQ(&s->gameObject(), clone);
    DestroyImmediate(clone);
    // Two live instances: the adoption throws with the count.
    GameObject::Create("A")->AddComponent<Solo>();
    GameObject::Create("B")->AddComponent<Solo>();
    // Caught by hand because the message is checked as well as the type: it carries the number of
    // live instances, here 2.
    try {
        Solo::Instance();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many (2) prefab singletons of type: Solo");
    }
}

TEST_F(ShellTest, TryInstanceAdoptsALiveOneButNeverCreates) {
    EXPECT_EQ(Solo::TryInstance(), nullptr);
    EXPECT_EQ(GameObject::Find("Solo"), nullptr);  // no object made for the question
    // An object of the type's name without the component is not given one either.
    GameObject* named = GameObject::Create("Solo");
    EXPECT_EQ(Solo::TryInstance(), nullptr);
    EXPECT_EQ(named->GetComponent<Solo>(), nullptr);
    DestroyImmediate(named);
    // A live component is adopted, and is then also the one Instance gives.
    Solo* live = GameObject::Create("Holder")->AddComponent<Solo>();
    EXPECT_EQ(Solo::TryInstance(), live);
    // TryInstance did more than look: the component it found now fills the slot, so IsAwake turns
    // true without a call to Instance.
    EXPECT_TRUE(Solo::IsAwake());
    EXPECT_EQ(Solo::Instance(), live);
    DestroyImmediate(&live->gameObject());
    EXPECT_EQ(Solo::TryInstance(), nullptr);  // gone is gone
}

TEST_F(ShellTest, AskingWhereTheLevelStandsWithoutAGameRootMakesNone) {
    EXPECT_EQ(CurrentGameModeOrNone(), GameModeEnum::None);
    EXPECT_FALSE(IsPlayingForward());
    EXPECT_EQ(LiveGameModeController(), nullptr);
    EXPECT_EQ(LiveLevelController(), nullptr);
    EXPECT_EQ(LiveTimeController(), nullptr);
    // With no root to supply a time configuration the answer is that of a default-constructed one.
    // Comparing with TimeConfig itself keeps the test right when the default changes.
    EXPECT_EQ(SpeedReversOrDefault(), TimeConfig{}.speedRevers);
    EXPECT_EQ(GameObject::Find("Quenrith"), nullptr);  // no empty root was made for the questions
    EXPECT_FALSE(Quenrith::IsAwake());
}

TEST_F(ShellTest, TwoEnginesKeepTheirOwnInstancesAndNotifications) {
    Solo* outer = Solo::Instance();
    outer->value = 1;
    int outerHeard = 0;
    // The handler writes to a local by reference, so it is removed by its handle at the end,
    // before that local goes away.
    int h = Solo::OnActivated().Add([&](bool) { ++outerHeard; });
    {
        // This engine is the current one until the scope closes. Static calls such as
        // Solo::Instance then work on its slots, and go back to the outer engine's when it is
        // destroyed.
        Engine inner;
        EXPECT_FALSE(Solo::IsAwake());  // the outer engine's instance is not this one's
        EXPECT_EQ(Solo::TryInstance(), nullptr);
        Solo* mine = Solo::Instance();
        EXPECT_NE(mine, outer);
        EXPECT_EQ(mine->value, 0);
        mine->gameObject().SetActive(false);
        EXPECT_EQ(outerHeard, 0);  // nor does the outer engine hear this one's
    }
    EXPECT_EQ(Solo::Instance(), outer);
    EXPECT_EQ(Solo::Instance()->value, 1);
    outer->gameObject().SetActive(false);
    // One, not two: the deactivation inside the inner engine went unheard and only the outer one
    // counted.
    EXPECT_EQ(outerHeard, 1);
    Solo::OnActivated().Remove(h);
}

TEST_F(ShellTest, SingletonActivationAndQuit) {
    std::vector<bool> seen;
    // Added before the first Instance call so that the activation that comes with creation is
    // recorded too.
    int h = Solo::OnActivated().Add([&](bool on) { seen.push_back(on); });
    Solo* s = Solo::Instance();
    s->gameObject().SetActive(false);
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({5, 0, 0});
    Solo::Activate(&parent->transform());
    EXPECT_TRUE(s->gameObject().activeSelf());
    EXPECT_EQ(s->transform().parent(), &parent->transform());
    // The parent stands at x = 5, so staying at world 0 means a local x of -5. Keeping the local
    // position instead would have moved the object to world 5.
    EXPECT_EQ(s->transform().position(), Vector3(0, 0, 0));  // world position kept
    // The first true comes from creation, the false from SetActive and the last true from
    // Activate.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    Solo::OnActivated().Remove(h);
    engine.Quit();
    EXPECT_FALSE(Solo::IsAwake());  // the slot is emptied when the application quits
}

TEST_F(ShellTest, FailureSeriesOffersSkipFromTheSixthFailure) {
    GameManager* gm = GameManager::Instance();
    gm->SetLevel(3, false);
    std::vector<bool> answers;
    for (int i = 0; i < 7; ++i)
        answers.push_back(gm->FailLevel());
    // Failures one to five answer false, and the sixth and seventh true: once reached, the answer
    // stays true while the series goes on.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, false, true, true}));
    // A failure on another level starts a new series at 1. Returning to level 3 also starts at 1
    // and does not resume from the seven failures counted before.
    gm->SetLevel(4, false);
    EXPECT_FALSE(gm->FailLevel());
    EXPECT_EQ(gm->CountLevelFail(), 1);
    gm->SetLevel(3, false);
    EXPECT_FALSE(gm->FailLevel());
    EXPECT_EQ(gm->CountLevelFail(), 1);
    // Without the reset the next failure on level 3 would be the second of its series and the
    // count would be 2.
    gm->ResetFailLevel();
    EXPECT_FALSE(gm->FailLevel());
    EXPECT_EQ(gm->CountLevelFail(), 1);
    EXPECT_EQ(gm->LastFailIdLevel(), 3);
}

TEST_F(ShellTest, AdCounterOpensTheSpecialOfferAfterFiveInterstitials) {
    GameManager* gm = GameManager::Instance();
    engine.Frame(0.016);  // Start sets the counter
    EXPECT_EQ(gm->CountAds(), 5);
    // Captured from here on, so that the message count below covers the advert requests alone and
    // nothing from start-up.
    LogCapture log;
    for (int i = 0; i < 4; ++i)
        gm->ShowAds();
    // Four requests against a starting count of 5 are one short of the offer; the fifth opens it.
    EXPECT_FALSE(gm->IsNeedSpecialOffer());
    gm->ShowAds();
    EXPECT_TRUE(gm->IsNeedSpecialOffer());
    // A sixth request does not close the offer again. It stays open until ResetAds, which also
    // puts the count back to 5.
    gm->ShowAds();
    EXPECT_TRUE(gm->IsNeedSpecialOffer());
    // Each request reached the ad controller (no interstitial has loaded in this test).
    EXPECT_EQ(log.Count("ADS: Interstitial is null or not yet loaded."), 6);
    gm->ResetAds();
    EXPECT_FALSE(gm->IsNeedSpecialOffer());
    EXPECT_EQ(gm->CountAds(), 5);
}

TEST_F(ShellTest, StateChangesRaiseTheCallbackAndSilenceMenuMusicInGame) {
    GameManager* gm = GameManager::Instance();
    std::vector<StateGameEnum> seen;
    gm->ChangeCurrentStateGame.Add([&](StateGameEnum s) { seen.push_back(s); });
    gm->SetStateGame(StateGameEnum::Game);  // no music: only the state and the callback
    // -1 stands for no menu music, and changing state must work in that case too.
    EXPECT_EQ(gm->IdMusic(), -1);
    // Init starts the music and also enters the state it is given, which is why Menu appears in
    // the recorded states without a SetStateGame call.
    gm->Init(true, true, StateGameEnum::Menu, "menu_music", 0.5f, false, "");
    int music = gm->IdMusic();
    ASSERT_NE(music, -1);
    EXPECT_TRUE(audio::IsPlaying(music));
    // Entering Game pauses the music rather than ending it, so the same id can be heard again once
    // the state becomes Pause.
    gm->SetStateGame(StateGameEnum::Game);
    EXPECT_TRUE(audio::IsPaused(music));
    gm->SetStateGame(StateGameEnum::Pause);
    EXPECT_TRUE(audio::IsPlaying(music));
    EXPECT_EQ(seen, (std::vector<StateGameEnum>{StateGameEnum::Game, StateGameEnum::Menu, StateGameEnum::Game,
                                                StateGameEnum::Pause}));
}

namespace {
// Plain pointers to objects that live in the engine's scene. The struct owns none of them, and
// they are of use only while the fixture's engine exists.
struct GameScene {
    GameObject* root;
    ControllerGameMode* mode;
    RecordingLevel* level;
    CountingObject* object;
    ScreenBottomBar* bar;
};

// Builds the least a level needs to start: a root with its four controllers, a one-level
// configuration, a level holding one object, and the bottom bar. It does not start the level; a
// test calls StartGame afterwards.
GameScene MakeGameScene() {
    GameObject* root = GameObject::Create("Quenrith");
    Quenrith* q = root->AddComponent<Quenrith>();
    GameObject* controllers = GameObject::Create("Controllers");
    q->gameModeController = Ref<ControllerGameMode>(controllers->AddComponent<ControllerGameMode>());
    q->levelController = Ref<ControllerLevels>(controllers->AddComponent<ControllerLevels>());
    q->timeController = Ref<ControllerTime>(controllers->AddComponent<ControllerTime>());
    q->energyController = Ref<ControllerEnergy>(controllers->AddComponent<ControllerEnergy>());
    auto config = std::make_shared<LevelConfig>();
    LevelInfo info;
    info.idLevel = 0;
    // Gives the level a sound of its own, whose index the mode test reads and whose playing and
    // pausing it follows.
    info.videoModeAudioClip = "level_loop";
    config->LevelsInformation.push_back(info);
    q->levelConfig = config;
    GameObject* levelGo = GameObject::Create("Level");
    RecordingLevel* level = levelGo->AddComponent<RecordingLevel>();
    // The object is both a child of the level and an entry in its list below; parenting alone
    // would not put it there.
    CountingObject* obj = GameObject::Create("Obj", &levelGo->transform())->AddComponent<CountingObject>();
    level->basicObjectGames.push_back(Ref<BasicObjectGame>(obj));
    // The bottom bar with its pause and reset buttons, on the scene's screen manager.
    GameObject* ui = GameObject::CreateWith<RectTransform>("UI");
    ui->AddComponent<Canvas>();
    GUIController* gui = ui->AddComponent<GUIController>();
    GameObject* barGo = GameObject::CreateWith<RectTransform>("BottomBar", &ui->transform());
    // Inactive while it is put together, so that the bar first becomes active with both of its
    // button references already set.
    barGo->SetActive(false);
    for (const char* name : {"pauseButton", "resetButton"})
        GameObject::CreateWith<RectTransform>(name, &barGo->transform())->AddComponent<Button>();
    ScreenBottomBar* bar = barGo->AddComponent<ScreenBottomBar>();
    bar->pauseButton =
        Ref<Button>(barGo->transform().Find("pauseButton")->gameObject().GetComponent<Button>());
    bar->resetButton =
        Ref<Button>(barGo->transform().Find("resetButton")->gameObject().GetComponent<Button>());
    barGo->SetActive(true);
    // Lists the bar with the screen manager, so that level code can find it among the current
    // screens.
    gui->currentScreens.push_back(Ref<GUIScreen>(bar));
    // Components get their Start with a frame, so one is run before a test uses the scene.
    Engine::Current().Frame(1.0 / 60);
    return {root, q->ControllerGameMode(), level, obj, bar};
}
}  // namespace

TEST_F(ShellTest, GameModesMapOntoSessionStates) {
    GameScene g = MakeGameScene();
    Quenrith::Instance()->StartGame();
    GameManager* gm = GameManager::Instance();
    gm->SetStateGame(StateGameEnum::Menu);
    int sound = g.mode->IndexVideoSound();
    // Stops the test here, as with no sound the checks of playing and paused below would say
    // nothing about the modes.
    ASSERT_NE(sound, -1);
    EXPECT_TRUE(audio::IsPaused(sound));  // started paused

    // The rows run in order on one controller, so each begins in the mode left by the one before.
    // VideoMode comes twice to show that the sound resumes after the tactical pause.
    struct Row {
        GameModeEnum mode;
        StateGameEnum state;
        bool soundPlays;
    } rows[] = {
        {GameModeEnum::VideoMode, StateGameEnum::Game, true},
        {GameModeEnum::TacticalMode, StateGameEnum::Pause, false},
        {GameModeEnum::VideoMode, StateGameEnum::Game, true},
        {GameModeEnum::WinMode, StateGameEnum::Menu, false},
        {GameModeEnum::None, StateGameEnum::Menu, false},
    };
    for (const Row& r : rows) {
        g.mode->SetGameMode(r.mode);
        EXPECT_EQ(g.mode->CurrentGameMode(), r.mode);
        EXPECT_EQ(gm->CurrentStateGame(), r.state) << ToString(r.mode);
        EXPECT_EQ(audio::IsPlaying(sound), r.soundPlays) << ToString(r.mode);
    }
    // The rows ended in Menu. Pause is set first so that FailMode has a different state to leave
    // alone.
    gm->SetStateGame(StateGameEnum::Pause);
    g.mode->SetGameMode(GameModeEnum::FailMode);
    EXPECT_EQ(gm->CurrentStateGame(), StateGameEnum::Pause);  // unchanged
    // Failing swaps the buttons: there is nothing left to pause, so reset takes the place of
    // pause.
    EXPECT_TRUE(g.bar->ResetButton()->gameObject().activeSelf());
    EXPECT_FALSE(g.bar->PauseButton()->gameObject().activeSelf());
    EXPECT_TRUE(audio::IsPaused(sound));
    // 9 matches no known mode, so the call throws, but callers that catch the error must expect
    // the current mode to have changed already.
    EXPECT_THROW(g.mode->SetGameMode(static_cast<GameModeEnum>(9)), std::out_of_range);
    EXPECT_EQ(static_cast<int>(g.mode->CurrentGameMode()), 9);  // stored before the error
}

TEST_F(ShellTest, OnlyTheFirstEndEventOfAForwardRunCounts) {
    GameScene g = MakeGameScene();
    Quenrith::Instance()->StartGame();
    GameManager* gm = GameManager::Instance();
    // Without the level being instantiated by the catalogue yet, drive FinishGame with
    // the state set directly.
    g.mode->SetGameMode(GameModeEnum::VideoMode);
    // An end event counts only during a forward run, so the test gives up here if the level is not
    // in one.
    ASSERT_EQ(gm->CurrentStateGame(), StateGameEnum::Game);
    // The first end event halts the run, taking the state from Game to Pause. The two successes
    // that follow must not move it from there.
    g.mode->FinishGame(false, TypeFailEnum::CarDamage, g.object);
    EXPECT_EQ(gm->CurrentStateGame(), StateGameEnum::Pause);
    g.mode->FinishGame(true, TypeFailEnum::None, nullptr);  // same frame: ignored
    g.mode->SetGameMode(GameModeEnum::TacticalMode);
    g.mode->FinishGame(true, TypeFailEnum::None, nullptr);  // halted: ignored
    EXPECT_EQ(gm->CurrentStateGame(), StateGameEnum::Pause);
}

TEST_F(ShellTest, GameRootStartsTheLevelInModeNone) {
    GameScene g = MakeGameScene();
    // Set before the start, so that finding Menu afterwards shows that StartGame left the state
    // alone.
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    Quenrith::Instance()->StartGame();
    EXPECT_EQ(g.mode->CurrentGameMode(), GameModeEnum::None);
    EXPECT_EQ(GameManager::Instance()->CurrentStateGame(), StateGameEnum::Menu);  // left as start-up set it
    EXPECT_TRUE(g.bar->IsShowed());
    ASSERT_NE(Quenrith::Instance()->ControllerLevels()->CurrentLevelInfo(), nullptr);
    // MakeGameScene supplies no time configuration, and starting the level does not make one up.
    EXPECT_EQ(Quenrith::Instance()->ControllerTime()->Config(), nullptr);
}

TEST_F(ShellTest, LevelScreenRequestsReachTheInstalledScreensAndQuietSilencesThem) {
    LogCapture log;
    ShowFailScreen(TypeFailEnum::CarDamage, "Key_Car");
    // Nothing installed: the scene's fail popup is asked for; this scene has none.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Screen ScreenPopupFail not found!"), 1);
    std::vector<std::string> shown;
    {
        // The handler answers only while this token lives, that is, to the end of the enclosing
        // block.
        HookToken fail = LevelScreens().showFail.Install(
            [&](TypeFailEnum t, const std::string& key) { shown.push_back(ToString(t) + " " + key); });
        {
            // Works by scope like the token: requests made before it goes away do not reach the
            // installed handler, which itself stays in place.
            QuietLevelScreens quiet;
            ShowFailScreen(TypeFailEnum::PeopleDamage, "Key_Man");
            ShowSkipScreen(TypeFailEnum::PeopleDamage, "Key_Man");
            ShowBriefingScreen(BriefingRequest{});
            EnableBottomBarButtons();
        }
        EXPECT_TRUE(shown.empty());
        ShowFailScreen(TypeFailEnum::PeopleDamage, "Key_Man");  // the screen is back after the quiet
    }
    // Of the four fail requests so far only the last is listed: the first came before the install
    // and the second fell in the quiet.
    EXPECT_EQ(shown, (std::vector<std::string>{"PeopleDamage Key_Man"}));
    log.Clear();
    // The token is gone by now, so the request goes to the default again and leaves exactly one
    // log line.
    ShowFailScreen(TypeFailEnum::CarDamage, "Key_Car");
    EXPECT_EQ(log.Count("Screen ScreenPopupFail not found!"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}
