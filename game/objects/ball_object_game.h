// A ball resting on its path until the player sets it moving; it stops any
// pedestrian it touches for two seconds, and is destroyed (and slows the
// vehicle) when a car or trash can runs it over.
#pragma once

#include <memory>

#include "game/objects/recorded_mover.h"
#include "platform/animation.h"

namespace game {

class BallObjectGame : public AffectedMover<RecordInfoDynamicObjectGameWithAnim> {
    ENGINE_COMPONENT(BallObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void AffectState(TypeAffectEnum typeAffect) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ParticleSystem> effectParticle;

protected:
    void Move() override;
    void ReversExtras(bool atStart) override;
};

}  // namespace game
