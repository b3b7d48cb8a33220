/*
 * Shows the player's energy as an amount over its cap, with an image that fills as the next
 * regeneration nears, or an infinity icon instead of both. DataManager's energy changes only set a
 * new target for the number; UpdateEnergy has to be called repeatedly to move it and rewrite the
 * text. The fill is driven separately by the scene's ControllerEnergy. Init joins both sources and
 * OnDestroy leaves them.
 */
#include "game/profile/energy_viewer.h"

#include <fmt/format.h>

#include "game/core/menu_manager.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/util/string_parser.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(EnergyViewer) {
    t.Field("energyText", &EnergyViewer::energyText);
    t.Field("timerFillImage", &EnergyViewer::timerFillImage);
    t.Field("iconInfinityImage", &EnergyViewer::iconInfinityImage);
}

void EnergyViewer::Init() {
    DataManager* data = DataManager::Instance();
    smoothIntChanger.Init(data->Energy());
    WriteText();
    OnEnergyChange(data->Energy(), data->Energy(), data->EnergyInfo().InfinityEnergy);
    // A scene without a controller still shows the amount; only the timer image stays still.
    if (game::ControllerEnergy* controller = SceneControllerEnergy()) {
        controller->AddEnergyTimerListener(this);
        timerSource = Ref<game::ControllerEnergy>(controller);
    }
    if (Image* fill = timerFillImage.get()) fill->SetFillAmount(0);
    data->AddEnergyListener(this);
}

void EnergyViewer::UpdateEnergy() {
    if (smoothIntChanger.UpdateValue()) WriteText();
}

void EnergyViewer::WriteText() {
    TextMeshProUGUI* label = energyText.get();
    if (!label) return;
    // The cap is read afresh at each write, so a changed cap appears the next time the text is
    // rewritten.
    int cap = DataManager::IsAwake() ? DataManager::Instance()->EnergyInfo().MaxEnergy : 0;
    label->text = fmt::format("{}/{}", StringParser::GetMoneyStringFormat(smoothIntChanger.CurValue()), cap);
}

void EnergyViewer::OnEnergyChange(int newEnergy, int oldEnergy, bool isInfinity) {
    if (Image* icon = iconInfinityImage.get()) icon->gameObject().SetActive(isInfinity);
    if (TextMeshProUGUI* label = energyText.get()) label->gameObject().SetActive(!isInfinity);
    if (Image* fill = timerFillImage.get()) fill->gameObject().SetActive(!isInfinity);
    OnEnergyChange(newEnergy, oldEnergy);
}

void EnergyViewer::OnEnergyChange(int newEnergy, int) {
    smoothIntChanger.SetNewValue(newEnergy);
}

void EnergyViewer::OnEnergyTimerFill(float percent) {
    // The controller sends the share of the period that is left, so it is inverted: 2.5 of 10
    // seconds left arrives as 0.25 and fills 0.75.
    if (Image* fill = timerFillImage.get()) fill->SetFillAmount(1.0f - percent);
}

void EnergyViewer::OnDestroy() {
    if (DataManager::IsAwake()) DataManager::Instance()->RemoveEnergyListener(this);
    // Both controllers are asked, each only while it lives: the scene may be going.
    if (Quenrith::IsAwake())
        if (game::ControllerEnergy* c = Quenrith::Instance()->ControllerEnergy())
            c->RemoveEnergyTimerListener(this);
    if (MenuManager::IsAwake())
        if (game::ControllerEnergy* c = MenuManager::Instance()->ControllerEnergy())
            c->RemoveEnergyTimerListener(this);
    // The controller joined in Init is asked too, in case neither manager above leads to it any
    // more.
    if (game::ControllerEnergy* c = timerSource.get()) c->RemoveEnergyTimerListener(this);
    timerSource.reset();
}

}  // namespace game
