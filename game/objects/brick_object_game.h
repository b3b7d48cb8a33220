// A brick falling along its path after its wait; its hit volume kills the
// pedestrian it lands on and is switched off once the brick has landed. No
// other object can act on a brick.
#pragma once

#include <memory>
#include <string>

#include "game/objects/recorded_mover.h"
#include "platform/animation.h"

namespace game {

class BrickObjectGame : public RecordedMover<RecordInfoDynamicObjectGame> {
    ENGINE_COMPONENT(BrickObjectGame, DynamicObjectGame)
public:
    void Init() override;
    TypeAffectEnum CurrentEffect() const { return currentEffect; }
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Collider> colliderDeath;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;
    engine::Ref<engine::ParticleSystem> effectHitParticle;

protected:
    void Move() override;
    void ReversExtras(bool atStart) override;
};

}  // namespace game
