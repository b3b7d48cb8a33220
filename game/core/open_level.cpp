/*
 * Makes sure the managers exist, chooses the level on GameManager, then either lets GameManager
 * start the game or loads the game scene directly.
 */
#include "game/core/open_level.h"

#include "game/core/game_manager.h"
#include "platform/content.h"

namespace game {

using namespace engine;

bool EnsureManagers() {
    if (GameManager::IsAwake()) return true;
    // Loading problems are logged rather than thrown; the result depends on whether a GameManager
    // lives afterwards.
    std::vector<ContentProblem> problems;
    auto prefab = Content::LoadPrefab(kManagersPrefab, &problems);
    // Instantiating wakes the start-up component, which makes and initialises them.
    if (prefab) Content::Instantiate(*prefab, nullptr, &problems);
    for (const ContentProblem& p : problems)
        Debug::LogError(p.ToString());
    return GameManager::IsAwake();
}

void OpenLevel(int idLevel, LevelEntry entry) {
    EnsureManagers();
    GameManager* gm = GameManager::Instance();
    gm->SetLevel(idLevel, false);
    if (entry == LevelEntry::ThroughLoading) {
        gm->StartGame(StateGameEnum::Menu, true);
        return;
    }
    gm->SetStateGame(StateGameEnum::Menu);
    SceneManager::LoadScene("game");
}

}  // namespace game
