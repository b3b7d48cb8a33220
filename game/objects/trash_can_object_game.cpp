/*
 * Drives the can along its path and settles what its trigger meets. RunOver gets the first say on
 * whatever entered, and a car it leaves over is destroyed here. Traffic effects are kept in
 * currentEffect, which Move hands to RollAlongPath.
 */
#include "game/objects/trash_can_object_game.h"

#include "game/core/audio.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(TrashCanObjectGame) {
    t.Field("rigidbody", &TrashCanObjectGame::rigidbody);
    t.Field("hitAudioClip", &TrashCanObjectGame::hitAudioClip);
    t.Field("effectParticle", &TrashCanObjectGame::effectParticle);
    t.Check([](const TrashCanObjectGame& c, CheckContext& ctx) {
        if (!c.rigidbody) ctx.Problem("rigidbody", "a trash can needs a rigidbody");
    });
}

namespace {
void PlayClip(const std::string& clip) {
    if (!clip.empty()) audio::PlaySound(clip, audio::PlayOptions{});
}
}  // namespace

void TrashCanObjectGame::Init() {
    InitMover();
    CreateRecordOnce();
}

void TrashCanObjectGame::Move() {
    RollAlongPath(rigidbody.get(), currentEffect);
}

void TrashCanObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // A true from RunOver ends the handling, so the car branch sees only what RunOver turned down.
    if (!o || RunOver(*o, hitAudioClip)) return;
    if (o->GetName() == NameObjectGameEnum::Car) {
        o->AffectState(TypeAffectEnum::Destroy);
        currentSpeed = 0;
        if (ParticleSystem* p = effectParticle.get()) p->Play();
    }
}

void TrashCanObjectGame::AffectState(TypeAffectEnum typeAffect) {
    // An effect taken by TakeTrafficEffect stops here; of the others only Destroy has a result.
    if (TakeTrafficEffect(typeAffect, currentEffect)) return;
    if (typeAffect == TypeAffectEnum::Destroy) {
        currentStateObject = DynamicStateObjectEnum::Death;
        PlayClip(hitAudioClip);
    }
}

}  // namespace game
