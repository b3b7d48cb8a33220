/*
 * Holds the session state and carries control from one scene to the next. A level begins with
 * SetLevel, then StartGame, which sets the state and either loads the loading scene or starts the
 * IGame found in the current one. The two coroutines do that search at the end of a frame. State
 * changes go through SetStateGame, which tells the subscribers and pauses or resumes the music.
 */
#include "game/core/game_manager.h"

#include "game/analytics/game_analytic.h"
#include "game/core/audio.h"
#include "game/core/igame.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/screen_requests.h"
#include "game/store/admob_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(GameManager) {}

GameManager::GameManager() {
    countNeedAds = 5;
}

void GameManager::Awake() {
    DontDestroyOnLoad(&gameObject());
    lastFailIdLevel = -1;
    idMusic = -1;
    IsNeedAds = false;
    countNeedAds = 5;
}

void GameManager::Start() {
    StartCoroutine(DeferredStartGame());
    // Until this line countAds is 0, a value for which IsNeedSpecialOffer is true.
    countAds = countNeedAds;
}

// The new state is stored before the event is raised, so a subscriber that asks CurrentStateGame
// gets the new one. Setting the same state again raises the event again.
void GameManager::SetStateGame(StateGameEnum stateGame) {
    currentStateGame = stateGame;
    if (ChangeCurrentStateGame.HasSubscribers()) ChangeCurrentStateGame(stateGame);
    if (idMusic != -1) {
        if (stateGame == StateGameEnum::Game)
            audio::Pause(idMusic);
        else
            audio::Resume(idMusic);
    }
}

void GameManager::SetLevel(int idLevel, bool isNeedAdsFlag) {
    IsNeedAds = isNeedAdsFlag;
    currentIdLevel = idLevel;
    GameAnalytic::StartLvl(idLevel);
}

// Counts failures in a row on one level. The first sets the count to 1, the second to fifth return
// false, and the sixth makes it 6 > 5 and returns true, as does each further one. A failure on
// another level starts again at 1.
bool GameManager::FailLevel() {
    if (currentIdLevel == lastFailIdLevel) {
        ++countLevelFail;
        return countLevelFail > 5;
    }
    lastFailIdLevel = currentIdLevel;
    countLevelFail = 1;
    return false;
}

// Clearing the id is enough: the next failure no longer matches it, so FailLevel sets the count
// back to 1.
void GameManager::ResetFailLevel() {
    lastFailIdLevel = -1;
}

void GameManager::SkipLevel() {
    screens::ShowWinPopup();
    // The popup is shown either way, but the game mode is reached through the level's root, so it
    // is set only while that root is awake.
    if (Quenrith::IsAwake()) Quenrith::Instance()->ControllerGameMode()->SetGameMode(GameModeEnum::WinMode);
}

// Only shown ads count. From 5, the fifth call brings countAds to 0 and IsNeedSpecialOffer turns
// true until ResetAds. With ads disabled the counter stands still.
void GameManager::ShowAds() {
    if (DataManager::Instance()->IsAdsDisabled()) return;
    AdmobController::Instance()->Show(0.0f);
    --countAds;
}

// ---- Start-up and scene flow. ----

void GameManager::Init(bool isDebugFlag, bool isFakeShopFlag, StateGameEnum gameState,
                       const std::string& musicAudioClip, float musicValue, bool isNeedAnalytics,
                       const std::string& apiKeyAnalytics) {
    isFakeShop = isFakeShopFlag;
    isDebug = isDebugFlag;
    SetStateGame(gameState);
    analyticsClient = false;
    idMusic = -1;
    if (isNeedAnalytics && !apiKeyAnalytics.empty()) {
        analyticsClient = GameAnalytic::InitProductClient(apiKeyAnalytics, Application::isDebugBuild());
        if (analyticsClient) GameAnalytic::StartApk();
    }
    // Outside development builds the passed state and flags do not hold: the state becomes
    // MainMenu and both switches go off. Subscribers are then notified twice, first with the
    // passed state.
    if (!Application::isDebugBuild()) {
        SetStateGame(StateGameEnum::MainMenu);
        isDebug = false;
        isFakeShop = false;
    }
    if (!musicAudioClip.empty()) {
        audio::PlayOptions o;
        o.volume = musicValue;
        o.loop = true;
        o.persistent = true;
        idMusic = audio::PlayMusic(musicAudioClip, o);
    }
}

void GameManager::StartGame(StateGameEnum gameState, bool loadScene) {
    SetStateGame(gameState);
    if (loadScene) {
        LoadSimpleGame();
        Debug::Log("StartGame");
    } else {
        StartCoroutine(DeferredStartGame());
    }
}

void GameManager::LoadSimpleGame() {
    SceneManager::LoadScene("loading");
}

// Loads the same scene as LoadSimpleGame. The state is set first, so it is already in place when
// that scene comes up.
void GameManager::LoadMenu() {
    SetStateGame(StateGameEnum::MainMenu);
    SceneManager::LoadScene("loading");
}

void GameManager::RestoreMenu() {
    // The way back from a level: the menu scene's root starts as the game scene's does,
    // or the menu would stay empty (its managers exist already, so nothing else starts it).
    StartCoroutine(WaitSceneThenStart());
}

void GameManager::ActivateSimpleGameOnScene() {
    StartCoroutine(WaitSceneThenStart());
}

// Waiting for the end of the frame gives the scene's other objects the rest of it to set
// themselves up before the search.
engine::Routine GameManager::DeferredStartGame() {
    co_await EndOfFrame{};
    if (IGame* g = FindObjectOfType<IGame>()) {
        g->StartGame();
        co_return;
    }
    if (currentStateGame == StateGameEnum::MainMenu) screens::ShowMainMenu();
    Debug::LogError("IGame object not found in scene! Game didn't launch..");
}

engine::Routine GameManager::WaitSceneThenStart() {
    // Wait for the next scene-loaded notification, then for the end of that frame.
    // Shared, so that a handler left behind by a stopped routine never dangles.
    auto loaded = std::make_shared<bool>(false);
    // Only a load reported after this line counts, so the routine has to be started before the
    // scene it waits for has arrived.
    int handle = SceneManager::sceneLoaded().Add([loaded](Scene&) { *loaded = true; });
    auto sceneArrived = [loaded] { return *loaded; };
    co_await Until(sceneArrived);
    SceneManager::sceneLoaded().Remove(handle);
    co_await EndOfFrame{};
    if (IGame* g = FindObjectOfType<IGame>()) {
        g->StartGame();
        co_return;
    }
    Debug::LogError("IGame object not found in scene! Game didn't launch..");
}

}  // namespace game
