// Chooses the graphics quality level by the frame rate the player gets: the
// frames of the last two seconds of play (paused and loading frames left out)
// become frames per second for QualityManager::GetQualityLevelByFps, and a
// different answer is applied through DataManager::SetQuality.
//
// It never flips back and forth: after a switch it waits a hold time before it
// measures again, and it never goes back up to a level it left for being too
// slow. Once the level changes by any other hand (the settings, --quality) it
// stands down for the rest of the session.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "game/core/enums.h"

namespace game {

class FrameRateMonitor {
public:
    struct Settings {
        float windowSeconds = 2.0f;  // of counted frames per measurement
        float holdSeconds = 3.0f;    // of counted frames skipped after a switch
    };

    FrameRateMonitor() = default;
    explicit FrameRateMonitor(Settings settings) : settings_(settings) {}

    // One frame of `seconds` of real time; `counts` is false for paused and loading
    // frames. Needs QualityManager with a level applied (otherwise it only waits)
    // and switches through DataManager. True when this frame switched the level.
    bool AddFrame(float seconds, bool counts);

    // Whether the game is in play (state Game), the frames the monitor counts.
    static bool InPlay();

    // The player has fixed the level: no more switches.
    void StandDown() { stoodDown_ = true; }
    bool stoodDown() const { return stoodDown_; }
    // The levels it switched to, in order.
    const std::vector<QualityLevel>& switches() const { return switches_; }
    // Frames per second of the last full measurement; 0 before one.
    float lastFps() const { return lastFps_; }

private:
    Settings settings_;
    std::deque<float> window_;
    float windowSum_ = 0;
    float held_ = 0;  // counted seconds since the last switch, up to the hold time
    bool holding_ = false;
    bool stoodDown_ = false;
    std::optional<QualityLevel> seen_;  // the level in force as the monitor last saw it
    bool leftForSlowness_[3] = {false, false, false};
    std::vector<QualityLevel> switches_;
    float lastFps_ = 0;
};

}  // namespace game
