// The player's path without a window: loads the game scene for a level, plays
// it forward without help or with a solution (pause at a video time, switch
// named objects to named states through their own tap and state change,
// paying energy from a running total, then resume), and reports how it ended.
// The level checker plays every level of the catalogue this way.
//
// Solution file (an asset record in the content folder, by convention
// solutions/level_NN.json, NN the level id in two digits, as its level file):
//   { "type": "LevelSolution", "idLevel": 4,
//     "steps": [ { "time": 1.5, "switches": [ { "object": "Hatch_1", "state": "Open" } ] },
//                { "time": 6.0, "switches": [ { "object": "Light", "state": "Close" } ] } ] }
// "time" is the level timer in seconds at which play pauses; "object" is the scene
// name of an object listed in the level's basicObjectGames; "state" is a state name
// (Close/Open for two-state objects, Idle/Move for moving ones) among the object's
// infoState entries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "platform/reflect.h"

namespace engine {
class Engine;
}

namespace game {

class Level;
class Quenrith;

struct SolutionSwitch {
    ENGINE_RECORD(SolutionSwitch);
    std::string object;
    std::string state;
};

struct SolutionStep {
    ENGINE_RECORD(SolutionStep);
    float time = 0;  // level timer, seconds
    std::vector<SolutionSwitch> switches;
};

struct LevelSolution {
    ENGINE_RECORD(LevelSolution);
    int idLevel = -1;
    std::vector<SolutionStep> steps;
};

struct HeadlessPlayRequest {
    int idLevel = 0;
    // Null: the level plays without help.
    std::shared_ptr<const LevelSolution> solution;
    double fps = 60;
    // The running energy total the switches are paid from (a new player's energy).
    int energy = 100;
    // The game scene's content file.
    std::string scene = "scenes/game.json";
    // After a failure, rewind to the start and measure how far each recorded object is
    // from its first keyframe.
    bool rewindAfterFail = false;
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
    bool rewound = false;       // a rewind after the failure reached the first keyframe
    float rewindError = 0;      // largest distance of a recorded object from its first keyframe
    std::string solutionError;  // a switch that could not be made
    // "result: win" or "result: fail <TypeFailEnum> <object name> at <seconds>s".
    std::string Line() const;
};

// Plays one level in a fresh engine; the content folder is Application::contentPath().
HeadlessPlayResult PlayLevelHeadless(const HeadlessPlayRequest& request);

// Loads `scene` for level `idLevel` and runs the frame at whose end the game root
// starts; returns the root (null when the scene has none).
Quenrith* OpenLevelScene(engine::Engine& engine, const std::string& scene, int idLevel, double dt);

// One switch as the player makes it: tap the object in tactical mode, choose the state
// in its popup, pay from `energy` for a switch away from the default (added to `spent`).
// Returns why the switch could not be made; empty when it was made or not needed.
std::string MakeSolutionSwitch(Level& level, const SolutionSwitch& sw, int& energy, int& spent);

// `--level ID [--solution FILE] [--fps N]`: plays, prints the result line last, and returns
// 0 for a win, 1 for a failure, 2 when the level or the solution cannot be used.
int RunLevelCommand(int idLevel, const std::string& solutionFile, double fps);

// `--check-levels`: one row per catalogue level; returns 1 when any row fails.
int CheckLevelsCommand();

// The content name of a level's reference solution.
std::string SolutionNameFor(int idLevel);

}  // namespace game
