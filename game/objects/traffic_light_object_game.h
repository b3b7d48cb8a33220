// A traffic light switching between Close (red for cars) and Open on a fixed
// period while the level plays forward, and at once when the player switches
// it. A car entering one of its crossing zones, and every car inside when the
// light changes, is held (Pause) on Close and released (Resume) on Open. One
// light drives several heads and several zones; it records its timer and
// state for the rewind.
#pragma once

#include <memory>
#include <vector>

#include "game/objects/affect_state_object.h"
#include "game/objects/static_object_game.h"
#include "game/time/record_info.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace game {

class TrafficLightObjectGame;

// One light head: its highlight, its markers and its animator (parameter "isOpen").
struct TrafficLightInfo {
    ENGINE_RECORD(TrafficLightInfo);
    engine::Ref<engine::MeshRenderer> activateTransform;
    engine::Ref<engine::GameObject> canAcitavateSprite;
    engine::Ref<engine::GameObject> activateSprite;
    engine::Ref<engine::Animator> animator;
};

// A crossing zone: a trigger volume that reports cars to its light.
class ZoneLightCross : public engine::Component {
    ENGINE_COMPONENT(ZoneLightCross, engine::Component)
public:
    // Stores the light and switches the zone's visible mesh off.
    void Init(TrafficLightObjectGame* trafficLight);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Ref<TrafficLightObjectGame> trafficLightObject;
    engine::Ref<engine::MeshRenderer> meshRenderer;
};

class TrafficLightObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(TrafficLightObjectGame, StaticObjectGame)
public:
    void Init() override;
    void ChangeState(int idState) override;
    void Record() override;
    void Restore() override;
    void Revers(float interpolation) override;
    void Update() override;

    void OnEnter(engine::Collider& collider);
    void OnExit(engine::Collider& collider);
    void ApplyAffect(IAffectStateObject* objectGame);

    // The cars inside the zones, in order of entry (a car inside two zones twice).
    std::vector<IAffectStateObject*> EnterObjects() const;
    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;
    const RecordInfoStaticObjectGame* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    // ---- Editor-set. ----
    std::vector<TrafficLightInfo> trafficLights;
    std::vector<engine::Ref<ZoneLightCross>> zoneLightCrosses;

protected:
    void ActivateObject() override;

private:
    std::vector<engine::Ref<IAffectStateObject>> enterObjects;
    std::unique_ptr<RecordInfoStaticObjectGame> recordInfo;
};

}  // namespace game
