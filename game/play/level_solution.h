// What a player does in a level, written down: the reference solutions, the
// solver's answers and hand-written test plans share this one format. The
// headless player executes it; a step is what the player does at one pause.
//
// Solution file (an asset record in the content folder, solutions/level_NN.json
// for level NN):
//   { "type": "LevelSolution", "idLevel": 4, "energy": 100,
//     "steps": [ { "time": 1.5, "switches": [ { "object": "Hatch_1", "state": "Open" } ] },
//                { "time": 6.0, "switches": [ { "object": "Light", "state": "Close" } ], "rewind": true },
//                { "afterFail": true, "switches": [ { "object": "Urn", "state": "Open" } ] } ] }
//
// A step pauses play when the level timer reaches "time" (seconds), or, with
// "afterFail", waits for the run to fail and then resets the level to its start
// as the fail popup's rewind does. While paused it makes "switches" in order
// (each as a tap on the object and a choice in its state popup, paid for from
// the running energy total), then, with "rewind", rewinds the recording to the
// start, and resumes play. After a rewind or a reset the timer starts from 0, so
// later steps count from there. "object" is the scene name of an object in the
// level's basicObjectGames; "state" is one of the object's popup states (Close or
// Open for two-state objects, Idle or Move for moving ones). "energy" is what the
// player starts with (a new player's 100 when left out); a switch that costs more
// than is left is refused, as the game refuses it.
//
// A tutorial is played by its tips instead of steps:
//   { "type": "LevelSolution", "idLevel": 0, "followTips": true }
// The player does what each tip asks and nothing else: a tip with a hole over its
// target is tapped inside the hole, any other tip on its dimmed background; the
// tutorial is won when its script reaches the win popup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reflect.h"

namespace game {

struct SolutionSwitch {
    ENGINE_RECORD(SolutionSwitch);
    std::string object;
    std::string state;
};

struct SolutionStep {
    ENGINE_RECORD(SolutionStep);
    float time = 0;  // level timer, seconds
    std::vector<SolutionSwitch> switches;
    // After the switches, rewind to the start before play resumes.
    bool rewind = false;
    // Instead of pausing at `time`: once the run has failed, reset to the start.
    bool afterFail = false;
};

struct LevelSolution {
    ENGINE_RECORD(LevelSolution);
    int idLevel = -1;
    // The player's energy when the level starts.
    int energy = 100;
    std::vector<SolutionStep> steps;
    // Follow the tutorial's tips instead of making steps.
    bool followTips = false;
};

// "at 1.50 s: Hatch Open, Light Close", "after the failure: reset; Urn Open", "... then rewind".
std::string DescribeStep(const SolutionStep& step);

// The number of switches in a plan.
int SwitchCount(const LevelSolution& solution);

// Reads a solution file from anywhere (not only the content folder); null with the reason.
std::shared_ptr<LevelSolution> ReadSolutionFile(const std::string& file, std::string& error);
// Writes it in the same format; false with the reason.
bool WriteSolutionFile(const LevelSolution& solution, const std::string& file, std::string& error);

}  // namespace game
