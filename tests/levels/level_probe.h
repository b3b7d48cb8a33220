// Plays a shipped level headless the way the player's path does (pause at a
// video time, tap, choose the state, resume) and watches every pair of
// objects that can end the level: how close each pair came while it could
// still do harm. The level tests use it to keep the reference solutions clear
// of near misses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/play/headless_play.h"

namespace levels {

// The real content folder of the source tree.
std::string ShippedContentDir();

// The closest approach of one pair that can end the level.
struct NearMiss {
    std::string what;  // "Girl - Van", a readable pair name
    float gap = 1e9f;  // metres between the two volumes at their closest (0: touching)
    float time = 0;    // level timer at that moment
};

struct ProbeResult {
    bool loaded = false;
    std::string error;
    bool win = false;
    std::string line;  // the headless player's result line
    int energySpent = 0;
    std::vector<NearMiss> pedestrians;  // person against car, trash can, brick, open hatch or shield
    std::vector<NearMiss> vehicles;     // car against car or rolling trash can
    // The failing object's position as seen by the camera anchor (viewport 0..1, z the depth).
    float failViewportX = 0, failViewportY = 0, failDepth = 0;
    // With retries, each failed run: who failed and when, and what differed from the
    // level's start after its rewind (empty when nothing did).
    struct Retry {
        std::string objectName;
        float time = 0;
        std::string rewindDifference;
    };
    std::vector<Retry> retries;
};

// With `retries`, the level first plays that many times without help until it fails, each
// time rewound to its start as the reset button does, and the solution is then played from
// there, as a player does after watching the accident.
ProbeResult ProbeLevel(int idLevel, const game::LevelSolution* solution, double fps = 60, int retries = 0);

// The reference solution of a level from the content folder, or null.
std::shared_ptr<const game::LevelSolution> ReferenceSolution(int idLevel);

}  // namespace levels
