// The solver: searches the plans a player can make in a level and measures it.
//
// A plan pauses play on a grid of level-timer times (every `step` seconds) and,
// at a pause, switches selectable objects to their other state, up to
// `maxSwitches` switches in all, paying for each from the start energy as the
// state popup does (a switch the player cannot pay for is no plan). Switches
// of one pause are made in the order of the level's list; a plan ends with its
// run: it wins, or fails, and only a failing plan is extended, with pauses
// before the moment it failed (after that there is nothing left to pause).
//
// The search plays plans directly on the level's objects, as the headless
// player does, at 50 frames per second (one physics step a frame). It is fast
// because a branch never replays from the start: every run takes a scene
// snapshot at each pause of the grid, and a branch resumes from the snapshot of
// its pause. Two plans whose scenes meet (same snapshot digest at the same
// pause: an obstacle opened at 0.1 s or at 0.3 s, before anyone reached it)
// play on alike, so the later one stops there and takes the first one's ending.
// Branches are shared out to worker processes (one per core by default), each
// with its own engine and headless scene.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/level/level.h"
#include "game/play/level_solution.h"
#include "game/time/scene_snapshot.h"
#include "platform/scene.h"

namespace game {

class ControllerGameMode;
class ControllerLevels;
class ControllerTime;
class Quenrith;

// A level opened headless in an engine of its own, to play plans on its objects
// directly (the solver, the snapshot tests). Screens are quiet. One at a time: the
// engines of a process share the content cache and the singletons.
class LevelSession {
public:
    explicit LevelSession(int idLevel, double fps = 50, const std::string& scene = "scenes/game.json");
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    // Empty when the level is ready.
    const std::string& error() const { return error_; }
    Level& level() const { return *level_; }
    ControllerTime& time() const { return *time_; }
    float duration() const { return duration_; }
    double dt() const { return dt_; }
    float Now() const;

    // Starts forward play (or resumes it after a pause).
    void Resume();
    // Pauses as the player does: tactical mode, objects selectable.
    void Pause();
    // One frame.
    void Frame();
    // Whether the current run has ended, and how.
    bool Ended() const { return ended_; }
    const Level::EndInfo& End() const { return end_; }

    // `lookToo` false: a snapshot for its digest only, that cannot be restored.
    void Take(SceneSnapshot& snapshot, bool lookToo = true) const {
        snapshot.Take(*level_, *time_, *layout_, lookToo);
    }
    // Puts the scene back; the run's end is forgotten when the snapshot was taken before it.
    bool Restore(const SceneSnapshot& snapshot);

private:
    struct Parts;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<SnapshotLayout> layout_;
    Level* level_ = nullptr;
    ControllerTime* time_ = nullptr;
    ControllerLevels* levels_ = nullptr;
    ControllerGameMode* mode_ = nullptr;
    std::string error_;
    double dt_;
    float duration_ = 0;
    bool ended_ = false;
    Level::EndInfo end_;
};

struct SolveRequest {
    int idLevel = 0;
    int maxSwitches = 3;
    float step = 0.1f;  // seconds between the pauses tried
    int energy = 100;   // what the player starts with
    int jobs = 0;       // worker processes; 0: one per core; 1: in this process
    // Search with 1 switch, then 2, ... up to maxSwitches, and stop at the first number of
    // switches with which some plan wins (the measures are then those of that search).
    bool fewestFirst = false;
    // Stop at the first winning plan found (it still has to win at every frame rate).
    bool anyWin = false;
    // Called now and then with (plans searched, share of the search done 0..1); the
    // command line draws its progress bar with it.
    std::function<void(std::uint64_t, double)> progress;
};

struct SolveResult {
    std::string error;        // why the level could not be searched
    std::uint64_t plans = 0;  // plans played (each to its end, or to where it met an earlier one)
    std::uint64_t wins = 0;   // of them, plans that won
    bool solved = false;
    // The cheapest winning plan (energy, then switches, then earliest) that also wins when
    // played from the start at 30, 60 and 144 frames per second; when none of the best
    // few does, the cheapest found, with `verified` false.
    LevelSolution best;
    int bestEnergy = 0;
    bool verified = false;
    int searchedSwitches = 0;  // the most switches of the plans searched
    int fewestSwitches = 0;    // of any winning plan
    // Whether some winning plan with the fewest switches pauses only at the start (0 s).
    bool fewestAtStart = false;
    // Objects that appear in every winning plan, in the level's order.
    std::vector<std::string> needed;
    double seconds = 0;           // wall time of the whole call
    double searchSeconds = 0;     // of it, the last search (without checking the answer at every rate)
    double searchCpuSeconds = 0;  // the processor time this process spent on that search
    int jobs = 1;
    float failTime = 0;  // when the level fails without help (0: it does not)
    double Share() const { return plans ? static_cast<double>(wins) / static_cast<double>(plans) : 0.0; }
};

// Whether a plan wins when played from the start by the headless player at each of
// `rates` frames per second; `why` says how it did not.
bool WinsAtEveryRate(int idLevel, const LevelSolution& plan, const std::vector<double>& rates,
                     std::string* why);

// Searches every plan of the request's level; the content folder is Application::contentPath().
SolveResult SolveLevel(const SolveRequest& request);

// `--solve ID [--max-switches K] [--step S] [--jobs N] [--write-solution FILE]`: prints the
// cheapest winning plan, the plans searched and won and the objects that matter; returns
// 0 when a plan wins, 1 when none does, 2 when the level cannot be searched.
int SolveCommand(const SolveRequest& request, const std::string& writeSolution);

}  // namespace game
