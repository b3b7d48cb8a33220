// The energy display of the top bar and the main menu: "current/cap" with a
// counter that runs to each new value, a fill image for the progress of the
// regeneration period, and an infinity icon in place of both once energy is
// endless. A plain member of its screen, which calls Init before its first
// frame, UpdateEnergy every frame and OnDestroy when it goes; its three
// widgets are fields of the screen's layout.
#pragma once

#include "game/profile/listeners.h"
#include "game/util/smooth_changers.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class ControllerEnergy;

class EnergyViewer : public IEnergyListener, public IEnergyTimerListener {
public:
    ENGINE_RECORD(EnergyViewer);

    // ---- Layout. ----
    engine::Ref<engine::TextMeshProUGUI> energyText;  // optional
    engine::Ref<engine::Image> timerFillImage;
    engine::Ref<engine::Image> iconInfinityImage;

    // Starts the counter at the profile's energy, matches the icon to the profile
    // and registers with DataManager and the scene's energy controller.
    void Init();
    // One step of the counter; the label is rewritten only when it moved.
    void UpdateEnergy();
    void OnEnergyChange(int newEnergy, int oldEnergy, bool isInfinity) override;
    void OnEnergyChange(int newEnergy, int oldEnergy);
    // Fill amount = 1 - percent: the fill grows over each period.
    void OnEnergyTimerFill(float percent) override;
    // Unregisters from whichever of DataManager and the two energy controllers still exist.
    void OnDestroy();

    std::int64_t DisplayedEnergy() const { return smoothIntChanger.CurValue(); }

private:
    void WriteText();
    SmoothInt64Changer smoothIntChanger;
    engine::Ref<game::ControllerEnergy> timerSource;
};

}  // namespace game
