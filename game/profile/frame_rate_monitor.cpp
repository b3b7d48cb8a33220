/*
 * Averages real frame times over a sliding window, asks QualityManager which level that rate calls
 * for and applies a different answer through DataManager. AddFrame expects one call per frame: it
 * looks for outside level changes first, then waits out the hold, then measures. The last level
 * seen and the levels dropped for slowness carry over between calls.
 */
#include "game/profile/frame_rate_monitor.h"

#include "game/core/game_manager.h"
#include "game/profile/data_manager.h"
#include "game/profile/quality_manager.h"

namespace game {

bool FrameRateMonitor::InPlay() {
    return GameManager::IsAwake() && GameManager::Instance()->CurrentStateGame() == StateGameEnum::Game;
}

bool FrameRateMonitor::AddFrame(float seconds, bool counts) {
    if (stoodDown_ || !QualityManager::IsAwake() || !DataManager::IsAwake()) return false;
    QualityManager* quality = QualityManager::Instance();
    if (!quality->CurrentQualityData()) return false;
    const QualityLevel level = quality->CurrentQualityData()->qualityLevel;
    if (seen_ && *seen_ != level) {
        // Somebody else chose a level: theirs stands.
        stoodDown_ = true;
        return false;
    }
    seen_ = level;
    if (!counts || !(seconds > 0)) return false;
    if (holding_) {
        // The frames right after a switch pay for it (new shaders, new targets).
        held_ += seconds;
        if (held_ < settings_.holdSeconds) return false;
        holding_ = false;
    }
    window_.push_back(seconds);
    windowSum_ += seconds;
    // Drops old frames while the rest still fill the window: at 2.0 s, a sum of 2.05 with oldest
    // frames of 0.03 loses one (2.02 left) and keeps the next (1.99 would be too little).
    while (window_.size() > 1 && windowSum_ - window_.front() >= settings_.windowSeconds) {
        windowSum_ -= window_.front();
        window_.pop_front();
    }
    if (windowSum_ < settings_.windowSeconds) return false;
    lastFps_ = static_cast<float>(window_.size()) / windowSum_;
    const int now = static_cast<int>(level);
    int wanted = static_cast<int>(quality->GetQualityLevelByFps(lastFps_));
    if (wanted > now) {
        // Up only as far as the levels not yet found too slow.
        while (wanted > now && leftForSlowness_[wanted])
            --wanted;
    }
    if (wanted == now) return false;
    if (wanted < now) leftForSlowness_[now] = true;
    const auto next = static_cast<QualityLevel>(wanted);
    DataManager::Instance()->SetQuality(next);
    // Read back so that the monitor's own switch is not taken for somebody else's on the next
    // frame.
    seen_ = quality->CurrentQualityData() ? quality->CurrentQualityData()->qualityLevel : next;
    switches_.push_back(next);
    window_.clear();
    windowSum_ = 0;
    held_ = 0;
    holding_ = true;
    return true;
}

}  // namespace game
