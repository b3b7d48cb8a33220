// The player's path without a window: loads the game scene for a level and
// plays it as a person does, through its screens (screen_player.h): the
// briefing's start, then, with a solution (level_solution.h), the pause button,
// taps on objects at their projected points and on the state buttons of their
// popups (paid from the profile), the rewind and resume buttons and the fail
// popup's rewind; and reports how it ended. The level checker plays every
// level of the catalogue this way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/play/level_solution.h"
#include "platform/reflect.h"

namespace engine {
class Engine;
}

namespace game {

class BasicObjectGame;
class Level;
class Quenrith;

struct HeadlessPlayRequest {
    int idLevel = 0;
    // Null: the level plays without help.
    std::shared_ptr<const LevelSolution> solution;
    double fps = 60;
    // The profile's energy when play starts (the switches are paid from it); below 0, the
    // solution's own start energy (a new player's 100 without a solution).
    int energy = -1;
    // The game scene's content file.
    std::string scene = "scenes/game.json";
    // After a failure, rewind to the start and compare the whole level (every recorded
    // field, every animator) with how it stood when the first run began.
    bool rewindAfterFail = false;
    // Keep the timeline of what happened (HeadlessPlayResult::timeline).
    bool verbose = false;
};

struct HeadlessPlayResult {
    bool loaded = false;
    std::string error;  // why the level could not be played (empty when it was)
    bool ended = false;
    bool win = false;
    TypeFailEnum typeFail = TypeFailEnum::None;
    std::string objectName;
    float seconds = 0;   // the level timer at the end
    float duration = 0;  // the level's timeLevel
    int energySpent = 0;
    bool rewound = false;          // a rewind after the failure put the level back exactly as it started
    float rewindError = 0;         // largest distance of a recorded object from its first keyframe
    std::string rewindDifference;  // the first value that differs from the start after the rewind
    std::string solutionError;     // the first switch (or rewind) that could not be made
    std::string unreached;         // the first step play never reached, with the steps after it
    int runs = 0;                  // forward runs from the start (a reset or a rewind starts one)
    // With a plan that follows a tutorial's tips: the step of every tip tapped, in order.
    std::vector<int> tips;
    // With `verbose`: "  3.42 s  Van: effect Pause" lines, in the order things happened.
    std::vector<std::string> timeline;
    // "result: win at <seconds>s" or "result: fail <TypeFailEnum> <object name> at <seconds>s".
    std::string Line() const;
};

// The engine of every checking session (the headless player, the solver's sessions,
// --check-levels): with physics, and with services that have no threads of their own.
// These sessions fork workers, and a child of fork has only the thread that forked it:
// a lock another thread held at that moment (the allocator's, a service's queue) would
// stay held in the child for ever.
std::unique_ptr<engine::Engine> NewCheckingEngine();

// Plays one level in a fresh engine; the content folder is Application::contentPath().
HeadlessPlayResult PlayLevelHeadless(const HeadlessPlayRequest& request);

// Loads `scene` for level `idLevel` and runs the frame at whose end the game root
// starts; returns the root (null when the scene has none).
Quenrith* OpenLevelScene(engine::Engine& engine, const std::string& scene, int idLevel, double dt);

class BasicObjectGame;

// The object of the level's basicObjectGames a switch names and the id of its state;
// why not, when the object or the state does not exist.
std::string ResolveSwitch(Level& level, const SolutionSwitch& sw, BasicObjectGame*& object, int& idState);

// One switch made directly, for tools that play without taps (in tactical mode): the
// object's own tap opens the scene's state popup, which makes the switch and pays for it
// from the profile as the player's press would; the popup is closed again. The energy
// paid is added to `spent`. Returns why the switch could not be made; empty when it was
// made or not needed.
std::string MakeSolutionSwitch(Level& level, const SolutionSwitch& sw, int& spent);
// A switch for the solver, which plans with a budget of its own instead of the profile:
// the object's own tap and state change, the cost (the popup's rule, SwitchCost) taken
// from `energy` and added to `spent`, refused when `energy` falls short.
std::string MakeSwitch(BasicObjectGame& object, int stateId, int& energy, int& spent);

// `--level ID [--solution FILE] [--fps N] [--verbose]`: plays, prints the timeline with
// `verbose`, then the result line last, and returns 0 for a win, 1 for a failure, 2 when
// the level or the solution cannot be used.
int RunLevelCommand(int idLevel, const std::string& solutionFile, double fps, bool verbose = false);

// The content name of a level's reference solution.
std::string SolutionNameFor(int idLevel);
// A level's reference solution from the content folder; null with the reason.
std::shared_ptr<const LevelSolution> LoadReferenceSolution(int idLevel, std::string& error);

}  // namespace game
