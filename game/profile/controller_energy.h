// The scene's energy clock: catches up the regeneration that happened while
// the game was closed when its scene starts, adds energy at the end of every
// period while energy is below the cap, tells timer listeners how much of the
// period is left, and keeps the two energy notifications up to date. One per
// scene (the menu's and the game root's).
#pragma once

#include <memory>
#include <string>

#include "game/profile/listeners.h"
#include "platform/clock.h"
#include "platform/scene.h"

namespace game {

struct EnergyConfig {
    ENGINE_RECORD(EnergyConfig);
    // Seconds of one regeneration period.
    float TimeReplenishEnergy = 10.0f;
    // Energy added at the end of each period.
    int addEnergy = 1;
};

class ControllerEnergy : public engine::Component, public IEnergyListener {
    ENGINE_COMPONENT(ControllerEnergy, engine::Component)
public:
    // Catches up, registers with DataManager, starts the timer and plans the
    // notifications. A missing config uses the defaults.
    void Init(std::shared_ptr<EnergyConfig> config);
    const EnergyConfig* Config() const { return energyConfig.get(); }

    void AddEnergyTimerListener(IEnergyTimerListener* listener) { energyTimerListeners.Add(listener); }
    void RemoveEnergyTimerListener(IEnergyTimerListener* listener) { energyTimerListeners.Remove(listener); }

    // IEnergyListener: refreshes the timer state and the notifications (the
    // arguments are not used).
    void OnEnergyChange(int newEnergy, int oldEnergy, bool isInfinity) override;

    // ---- State, for the display and tests. ----
    bool IsNeedActivateTimer() const { return isNeedActivateTimer; }
    // When the current period ends (local time).
    engine::DateTime OldDateTime() const { return oldDateTime; }
    // Seconds left in the current period as of the last frame.
    double TimerSeconds() const { return timerSeconds; }

    std::string pushText = "Push_Text";
    std::string keyPushEnergyFull = "Push_Text";

    void Update() override;
    void OnDestroy() override;

private:
    void RestoreEnergy();
    void UpdateDate();
    void RestoreEnergyPush(bool isFull);
    float Period() const;

    std::shared_ptr<EnergyConfig> energyConfig;
    engine::DateTime oldDateTime;
    double timerSeconds = 0;
    bool isNeedActivateTimer = false;
    bool registered = false;
    engine::ListenerList<IEnergyTimerListener> energyTimerListeners;
};

}  // namespace game
