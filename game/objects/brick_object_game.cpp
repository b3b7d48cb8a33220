/*
 * Drives a brick down its path at one speed and ties its hit volume to the fall. While the level
 * plays forward, Move waits, follows the legs and, at the last point, sets the Stop effect that
 * makes later steps return at once. Trigger contacts run apart from Move and do not interrupt the
 * fall. A rewind that reaches the start switches the hit volume back on and resets the animator.
 */
#include "game/objects/brick_object_game.h"

#include "game/core/audio.h"
#include "game/objects/affect_state_object.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(BrickObjectGame) {
    t.Field("rigidbody", &BrickObjectGame::rigidbody);
    t.Field("animator", &BrickObjectGame::animator);
    t.Field("colliderDeath", &BrickObjectGame::colliderDeath);
    t.Field("hitAudioClip", &BrickObjectGame::hitAudioClip);
    t.Field("effectParticle", &BrickObjectGame::effectParticle);
    t.Field("effectHitParticle", &BrickObjectGame::effectHitParticle);
    t.Check([](const BrickObjectGame& b, CheckContext& ctx) {
        if (!b.rigidbody) ctx.Problem("rigidbody", "a brick needs a rigidbody");
        if (!b.colliderDeath) ctx.Problem("colliderDeath", "a brick needs its hit volume");
    });
}

void BrickObjectGame::Init() {
    InitMover();
    if (Collider* c = colliderDeath.get()) c->set_enabled(true);
    CreateRecordOnce();
}

void BrickObjectGame::Move() {
    if (pathMove.empty() || currentEffect == TypeAffectEnum::Stop) return;
    Animator* a = animator.get();
    // The wait is counted in physics steps: a wait of 1 with steps of 0.02 holds the brick for
    // about 50 of them. The animator is told only when the state changes.
    if (timerWaitToStart > currentTimerWait) {
        currentTimerWait += Time::deltaTime();
        if (currentStateObject != DynamicStateObjectEnum::Idle) {
            currentStateObject = DynamicStateObjectEnum::Idle;
            if (a) a->SetBool("isMove", false);
        }
        return;
    }
    if (currentStateObject != DynamicStateObjectEnum::Move) {
        currentStateObject = DynamicStateObjectEnum::Move;
        if (a) a->SetBool("isMove", true);
    }
    // The step takes basicSpeed directly, so currentSpeed has no bearing on the fall, and the
    // brick keeps its rotation.
    PathLegStep(rigidbody.get(), basicSpeed, false);
    if (!ArrivedAtLegEnd() || AdvanceWaypoint()) return;
    // Landed: the hit volume goes off and the brick rests.
    currentSpeed = 0;
    startPosition = transform().position();
    currentEffect = TypeAffectEnum::Stop;
    if (Collider* c = colliderDeath.get()) c->set_enabled(false);
    if (ParticleSystem* p = effectParticle.get()) p->Play();
    if (currentStateObject != DynamicStateObjectEnum::Idle) {
        currentStateObject = DynamicStateObjectEnum::Idle;
        if (a) a->SetBool("isMove", false);
    }
}

void BrickObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // A collider without an effect object gives null here and is passed over, like every kind but
    // pedestrians.
    if (!o || o->GetName() != NameObjectGameEnum::People) return;
    o->AffectState(TypeAffectEnum::Destroy);
    if (!hitAudioClip.empty()) audio::PlaySound(hitAudioClip, audio::PlayOptions{});
    if (Animator* a = animator.get()) a->SetBool("isDeath", true);
    if (ParticleSystem* p = effectParticle.get()) p->Play();
    if (ParticleSystem* p = effectHitParticle.get()) p->Play();
}

void BrickObjectGame::ReversExtras(bool atStart) {
    if (!atStart) return;
    // Landing disabled this collider, so without the switch a replayed fall would hit nobody.
    if (Collider* c = colliderDeath.get()) c->set_enabled(true);
    // Back up, unfallen: "isDeath" and "isMove" false as at Init, the rest pose.
    if (Animator* a = animator.get()) a->ResetToStart();
}

}  // namespace game
