// Opening a level, the one way every entry takes: the window's level choice, the
// headless player and the level checker. The managers come from the start-up
// component (prefabs/managers.json) with the default profile when they do not
// exist yet, so a profile is never made from anything else.
#pragma once

#include <string>

namespace game {

// How the game scene arrives: through the loading scene as the player's choice
// does, or at once (tools and tests; the "game" scene must be registered).
enum class LevelEntry { ThroughLoading, Direct };

// The start-up component's managers, made now when none exist yet (GameManager
// decides); true when they exist afterwards.
bool EnsureManagers();

// Chooses level `idLevel` and loads the game scene; its root starts the level at
// the end of the frame the scene arrives in.
void OpenLevel(int idLevel, LevelEntry entry);

// The content name of the start-up component's template.
inline constexpr const char* kManagersPrefab = "prefabs/managers.json";

}  // namespace game
