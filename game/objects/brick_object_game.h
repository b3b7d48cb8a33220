// A brick falling along its path after its wait; its hit volume kills the
// pedestrian it lands on and is switched off once the brick has landed. No
// other object can act on a brick.
#pragma once

#include <memory>
#include <string>

#include "game/objects/dynamic_object_game.h"
#include "game/time/record_info.h"
#include "platform/animation.h"

namespace game {

class BrickObjectGame : public DynamicObjectGame {
    ENGINE_COMPONENT(BrickObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void Record() override;
    void Restore() override;
    void Revers(float interpolation) override;

    TypeAffectEnum CurrentEffect() const { return currentEffect; }

    void OnTriggerEnter(engine::Collider& other) override;
    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;

    const RecordInfoDynamicObjectGame* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Collider> colliderDeath;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;
    engine::Ref<engine::ParticleSystem> effectHitParticle;

protected:
    void Move() override;
    void ClearEffectForRewind() override { currentEffect = TypeAffectEnum::None; }

private:
    TypeAffectEnum currentEffect = TypeAffectEnum::None;
    std::unique_ptr<RecordInfoDynamicObjectGame> recordInfo;
};

}  // namespace game
