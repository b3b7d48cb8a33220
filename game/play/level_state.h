// The whole state of a level at one moment, as a list of named values: every
// object's placement, path counters, effect and state, its animator (state,
// transition, parameters) and the pose of its animated parts, the timer and
// the recorder's counters. The level checker compares the picture after a
// rewind with the one at the start; replays hash it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class ControllerTime;
class Level;

struct LevelStateEntry {
    // How two pictures are compared: Exact values must match; Pose values (animated
    // parts that the current state leaves alone, so at rest) within a millimetre;
    // Session values follow the game state or the clock rather than the scene (how
    // fast an animator runs, where in its clip it is, the parts its clip moves now)
    // and are left out of the comparison, not out of the hash.
    enum class Kind { Exact, Pose, Session };
    std::string object;  // the object's scene name ("" for the level's own values)
    std::string field;   // "position", "CurrentWaypoint", "animator.isMove", "part Model.rotation"...
    std::vector<double> values;
    Kind kind = Kind::Exact;
};

struct LevelState {
    std::vector<LevelStateEntry> entries;
};

// The picture of `level` now; `time` (may be null) adds the timer and the recorder.
LevelState CaptureLevelState(const Level& level, const ControllerTime* time);

// The first entry of `now` that differs from `start` beyond its kind's tolerance, as
// "Girl.animator.state: 123 at the start, 456 now"; empty when the two agree.
std::string FirstDifference(const LevelState& start, const LevelState& now);

// A hash of every entry, values rounded to 1e-5 so the last bits of a float do not count.
std::uint64_t HashOf(const LevelState& state);

}  // namespace game
