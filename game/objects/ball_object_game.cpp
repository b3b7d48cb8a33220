/*
 * Rolls a ball along its waypoints and passes effects between it and what it touches. Move waits
 * out the start delay, steps along the current leg while the state is Move, and puts the ball to
 * rest after the last one. A Destroy effect ends both the rolling and the ball's influence on
 * pedestrians, and a rewind puts the animator back.
 */
#include "game/objects/ball_object_game.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(BallObjectGame) {
    t.Field("rigidbody", &BallObjectGame::rigidbody);
    t.Field("animator", &BallObjectGame::animator);
    t.Field("effectParticle", &BallObjectGame::effectParticle);
    t.Check([](const BallObjectGame& b, CheckContext& ctx) {
        if (!b.rigidbody) ctx.Problem("rigidbody", "a ball needs a rigidbody");
        if (!b.animator) ctx.Problem("animator", "a ball needs an animator");
    });
}

void BallObjectGame::Init() {
    InitMover();
    if (Animator* a = animator.get()) a->SetFloat("isRevers", 1);
    CreateRecordOnce(animator.get());
}

void BallObjectGame::Move() {
    if (pathMove.empty()) return;
    if (currentStateObject == DynamicStateObjectEnum::Death || currentEffect == TypeAffectEnum::Destroy)
        return;
    Animator* a = animator.get();
    // With a delay of 2 and frames of 0.5, counting from 0, four calls wait and the fifth goes on.
    if (timerWaitToStart > currentTimerWait) {
        currentTimerWait += Time::deltaTime();
        if (a) a->SetBool("isMove", false);
        return;
    }
    // The ball rolls only once the player has set it moving.
    if (currentStateObject != DynamicStateObjectEnum::Move) {
        if (a) a->SetBool("isMove", false);
        return;
    }
    if (a) a->SetBool("isMove", true);
    PathLegStep(rigidbody.get(), basicSpeed, true);
    // AdvanceWaypoint is tried only on arrival at a leg's end; the code below runs when it finds
    // no further waypoint.
    if (!ArrivedAtLegEnd() || AdvanceWaypoint()) return;
    currentSpeed = 0;
    startPosition = transform().position();
    currentEffect = TypeAffectEnum::Stop;
    if (currentStateObject != DynamicStateObjectEnum::Idle) {
        currentStateObject = DynamicStateObjectEnum::Idle;
        if (a) a->SetBool("needMove", false);
    }
}

void BallObjectGame::AffectState(TypeAffectEnum typeAffect) {
    currentEffect = typeAffect;
    // Other effects are merely stored; Destroy also plays the burst and the animation.
    if (typeAffect != TypeAffectEnum::Destroy) return;
    if (ParticleSystem* p = effectParticle.get()) p->Play();
    if (Animator* a = animator.get()) a->SetBool("isDestroy", true);
    Debug::Log("<color = red> Destroy ball </color>");
}

void BallObjectGame::OnTriggerEnter(Collider& other) {
    if (currentEffect == TypeAffectEnum::Destroy) return;
    IAffectStateObject* o = FindAffectStateObject(other);
    if (o && o->GetName() == NameObjectGameEnum::People) o->AffectState(TypeAffectEnum::Stop);
}

void BallObjectGame::ReversExtras(bool atStart) {
    Animator* a = animator.get();
    if (!a) return;
    // At the start the animator is as Init left it: nothing of the roll or the burst remains.
    if (atStart) {
        a->ResetToStart();
        a->SetFloat("isRevers", 1);
    }
    // A key of 0 means there is no animator state to play.
    if (int key = recordInfo->RewoundAnimatorKey()) a->Play(key);
}

}  // namespace game
