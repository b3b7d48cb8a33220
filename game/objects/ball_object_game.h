// A ball resting on its path until the player sets it moving; it stops any
// pedestrian it touches for two seconds, and is destroyed (and slows the
// vehicle) when a car or trash can runs it over.
#pragma once

#include <memory>

#include "game/objects/affect_state_object.h"
#include "game/objects/dynamic_object_game.h"
#include "game/time/record_info.h"
#include "platform/animation.h"

namespace game {

class BallObjectGame : public DynamicObjectGame, public IAffectStateObject {
    ENGINE_COMPONENT(BallObjectGame, DynamicObjectGame)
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

    const RecordInfoDynamicObjectGameWithAnim* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ParticleSystem> effectParticle;

protected:
    void Move() override;
    void ClearEffectForRewind() override { currentEffect = TypeAffectEnum::None; }

private:
    TypeAffectEnum currentEffect = TypeAffectEnum::None;
    std::unique_ptr<RecordInfoDynamicObjectGameWithAnim> recordInfo;
};

}  // namespace game
