// A trash can rolling its path like a car: it kills pedestrians, crushes balls
// and wrecks cars; it never ends the level itself.
#pragma once

#include <memory>
#include <string>

#include "game/objects/affect_state_object.h"
#include "game/objects/dynamic_object_game.h"
#include "game/time/record_info.h"

namespace game {

class TrashCanObjectGame : public DynamicObjectGame, public IAffectStateObject {
    ENGINE_COMPONENT(TrashCanObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void Record() override;
    void Restore() override;
    void Revers(float interpolation) override;

    TypeAffectEnum CurrentEffect() const override { return currentEffect; }
    void SetCurrentEffect(TypeAffectEnum e) override { currentEffect = e; }
    void AffectState(TypeAffectEnum typeAffect) override;
    NameObjectGameEnum GetName() const override { return NameObject; }

    void OnTriggerEnter(engine::Collider& other) override;

    const RecordInfoDynamicObjectGame* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;

protected:
    void Move() override;
    void ClearEffectForRewind() override { currentEffect = TypeAffectEnum::None; }

private:
    TypeAffectEnum currentEffect = TypeAffectEnum::None;
    std::unique_ptr<RecordInfoDynamicObjectGame> recordInfo;
};

}  // namespace game
