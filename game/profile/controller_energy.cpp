#include "game/profile/controller_energy.h"

#include <algorithm>
#include <cmath>

#include "game/profile/data_manager.h"
#include "game/profile/notifications_controller.h"
#include "platform/content.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(EnergyConfig) {
    t.Field("TimeReplenishEnergy", &EnergyConfig::TimeReplenishEnergy);
    t.Field("addEnergy", &EnergyConfig::addEnergy);
    t.Check([](const EnergyConfig& c, CheckContext& ctx) {
        if (!(c.TimeReplenishEnergy > 0) || !std::isfinite(c.TimeReplenishEnergy))
            ctx.Problem("TimeReplenishEnergy", "must be a positive number of seconds");
        if (c.addEnergy < 0) ctx.Problem("addEnergy", "must not be negative");
    });
}

ENGINE_REGISTER(ControllerEnergy) {
    t.Field("energyConfig", &ControllerEnergy::energyConfig);
    t.Field("pushText", &ControllerEnergy::pushText);
    t.Field("keyPushEnergyFull", &ControllerEnergy::keyPushEnergyFull);
}

namespace {
constexpr double kReminderSeconds = 43200;  // twelve hours
constexpr float kRepeatHours = 12;
}  // namespace

void ControllerEnergy::Init(std::shared_ptr<EnergyConfig> config) {
    if (!config) {
        Debug::LogWarning("ControllerEnergy: no energy configuration; the defaults are used");
        config = std::make_shared<EnergyConfig>();
    }
    energyConfig = std::move(config);
    RestoreEnergy();
    DataManager::Instance()->AddEnergyListener(this);
    registered = true;
    UpdateDate();
    OnEnergyChange(0, 0, false);
}

// A period of zero or less would add energy every frame; such a config was
// already reported by the content check, and the default period stands in.
float ControllerEnergy::Period() const {
    float p = energyConfig ? energyConfig->TimeReplenishEnergy : 10.0f;
    return (p > 0 && std::isfinite(p)) ? p : 10.0f;
}

void ControllerEnergy::RestoreEnergy() {
    DataManager* dm = DataManager::Instance();
    const DateTime start = DateTime::FromBinary(dm->GetTimerEnergy());
    const double elapsed = SecondsBetween(WallClock::Now(), start);
    // A clock set back before the period's start adds nothing, and the period keeps its
    // start: restarting it at the earlier moment would pay the same hours again once the
    // clock is put forward, so going back and forth would mint energy.
    if (elapsed < 0) {
        UpdateDate();
        return;
    }
    float raw = static_cast<float>(elapsed / static_cast<double>(Period()) * energyConfig->addEnergy);
    raw = std::clamp(raw, 0.0f, static_cast<float>(std::max(dm->EnergyInfo().MaxEnergy, 0)));
    // Halves go to the even neighbour (the default rounding mode).
    dm->AddEnergy(static_cast<int>(std::nearbyint(raw)));
    dm->CreateTimeRepairEnergy();
    UpdateDate();
}

void ControllerEnergy::UpdateDate() {
    oldDateTime = DateTime::FromBinary(DataManager::Instance()->GetTimerEnergy()).AddSeconds(Period());
}

void ControllerEnergy::OnEnergyChange(int, int, bool) {
    const bool isFull = DataManager::Instance()->IsFullEnergy();
    isNeedActivateTimer = !isFull;
    energyTimerListeners.ForEach([](IEnergyTimerListener* l) { l->OnEnergyTimerFill(1.0f); });
    RestoreEnergyPush(isFull);
}

void ControllerEnergy::Update() {
    if (!isNeedActivateTimer || !energyConfig) return;
    timerSeconds = SecondsBetween(oldDateTime, WallClock::Now());
    const float percent = static_cast<float>(timerSeconds / Period());
    energyTimerListeners.ForEach([percent](IEnergyTimerListener* l) { l->OnEnergyTimerFill(percent); });
    if (timerSeconds < 0) {
        DataManager* dm = DataManager::Instance();
        dm->AddEnergy(energyConfig->addEnergy);
        dm->CreateTimeRepairEnergy();
        UpdateDate();
    }
}

void ControllerEnergy::RestoreEnergyPush(bool isFull) {
    NotificationsController* n = NotificationsController::Instance();
    n->DeleteAllNotification();
    const DateTime now = WallClock::Now();
    n->UpdatePlan(now.AddSeconds(kReminderSeconds), pushText, kRepeatHours, "icon_small", "icon_big");
    if (isFull) return;
    const EnergyInformation& e = DataManager::Instance()->EnergyInfo();
    // Without regeneration energy never fills, so there is nothing to announce.
    if (energyConfig->addEnergy <= 0) return;
    const int periods = (e.MaxEnergy - e.Energy) / energyConfig->addEnergy;
    const float seconds = Period() * static_cast<float>(periods);
    n->UpdatePlan(now.AddSeconds(seconds), keyPushEnergyFull, kRepeatHours, "icon_small_2", "icon_big_2");
}

void ControllerEnergy::OnDestroy() {
    if (registered && DataManager::IsAwake()) DataManager::Instance()->RemoveEnergyListener(this);
    registered = false;
}

}  // namespace game
