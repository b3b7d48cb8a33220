// The game-state singleton: the coarse session state, the level to play, the
// menu music, the failure series that decides when skipping is offered, and
// the counter that paces interstitials and the special offer. It survives
// every scene load.
#pragma once

#include <string>

#include "game/core/enums.h"
#include "game/core/singleton.h"

namespace game {

class GameManager : public Singleton<GameManager> {
    ENGINE_COMPONENT(GameManager, Singleton<GameManager>)
public:
    GameManager();

    StateGameEnum CurrentStateGame() const { return currentStateGame; }
    int CurrentIdLevel() const { return currentIdLevel; }
    bool IsDebug() const { return isDebug; }
    bool IsFakeShop() const { return isFakeShop; }
    // Switches the fake shop as the start-up setting does; never on outside development builds.
    void SetFakeShop(bool fakeShop) { isFakeShop = fakeShop && engine::Application::isDebugBuild(); }

    void SetStateGame(StateGameEnum stateGame);
    // Stores the level to play and reports its start to analytics.
    void SetLevel(int idLevel, bool isNeedAds);
    // Counts a failure of the current level; true when skipping should be offered.
    bool FailLevel();
    void ResetFailLevel();
    void SkipLevel();
    void ShowAds();
    bool IsNeedSpecialOffer() const { return countAds <= 0; }
    void ResetAds() { countAds = countNeedAds; }

    // ---- Start-up and scene flow. ----
    void Init(bool isDebug, bool isFakeShop, StateGameEnum gameState, const std::string& musicAudioClip,
              float musicValue, bool isNeedAnalytics, const std::string& apiKeyAnalytics);
    void StartGame(StateGameEnum gameState, bool loadScene = false);
    void LoadSimpleGame();
    void LoadLevel() { LoadSimpleGame(); }
    void LoadMenu();
    void ClearCurrentMainGame() { SetStateGame(StateGameEnum::MainMenu); }
    // After the next scene load, at the end of that frame, starts the menu's root (the
    // return from a level); ActivateSimpleGameOnScene does the same for the game's.
    void RestoreMenu();
    void ActivateSimpleGameOnScene();

    // Raised by SetStateGame with the new state.
    engine::Event<StateGameEnum> ChangeCurrentStateGame;

    bool IsNeedAds = false;

    // Counters, readable for screens and tests.
    int LastFailIdLevel() const { return lastFailIdLevel; }
    int CountLevelFail() const { return countLevelFail; }
    int CountAds() const { return countAds; }
    int IdMusic() const { return idMusic; }
    bool HasAnalyticsClient() const { return analyticsClient; }

    void Awake() override;
    void Start() override;

private:
    engine::Routine DeferredStartGame();
    engine::Routine WaitSceneThenStart();

    bool isDebug = true;
    bool isFakeShop = true;
    bool analyticsClient = false;
    StateGameEnum currentStateGame = StateGameEnum::MainMenu;
    int currentIdLevel = 0;
    int idMusic = -1;
    int lastFailIdLevel = -1;
    int countLevelFail = 0;
    int countNeedAds = 5;
    int countAds = 0;
};

}  // namespace game
