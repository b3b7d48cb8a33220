// The level checker (`--check-levels`): every level of the catalogue played
// without help (it must fail, and its rewind must bring everyone back), with its
// reference solution at 30, 60 and 144 frames per second (it must win), and
// measured by the solver: the fewest switches that win, the cheapest winning
// plan, the share of winning plans among those searched, and whether the
// level's difficulty label agrees with what was measured.
#pragma once

#include <string>

#include "game/core/enums.h"

namespace game {

struct CheckLevelsOptions {
    bool solver = true;  // the solver's columns and the difficulty check
    int jobs = 0;        // levels checked at once; 0: one per core
};

// What a difficulty label promises, against what the solver measured: the fewest
// switches that win, and whether such a plan can make all its switches at the start.
//   Easy:   one switch, made at the start.
//   Middle: one switch that must wait for the right moment, or two switches.
//   Hard:   two switches of which one must wait for the right moment, or more.
// Empty when they agree, else why not ("Hard, but one switch at the start wins").
std::string DifficultyDisagreement(TypeComplexityLevel label, int fewestSwitches, bool fewestAtStart);

// One row per catalogue level; returns 1 when any row fails.
int CheckLevelsCommand(const CheckLevelsOptions& options = {});

}  // namespace game
