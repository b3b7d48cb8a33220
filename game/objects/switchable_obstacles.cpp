/*
 * Five obstacles built on one pattern. ChangeState stores the new state through StaticObjectGame
 * and then mirrors it to the animator; OnTriggerEnter looks up the effect interface of whatever
 * came in and sends it one effect if state and kind fit. Effects are sent on entry only, so
 * switching an obstacle does nothing to someone already inside its volume.
 */
#include "game/objects/switchable_obstacles.h"

#include "game/core/audio.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(HatchObjectGame) {
    t.Field("hatchAnimator", &HatchObjectGame::hatchAnimator);
    t.Field("effectCarParticle", &HatchObjectGame::effectCarParticle);
}
ENGINE_REGISTER(DogObjectGame) {
    t.Field("animator", &DogObjectGame::animator);
}
ENGINE_REGISTER(FenceObjectGame) {
    t.Field("animator", &FenceObjectGame::animator);
}
ENGINE_REGISTER(ElectricShieldObjectGame) {
    t.Field("animator", &ElectricShieldObjectGame::animator);
    t.Field("hitAudioClip", &ElectricShieldObjectGame::hitAudioClip);
    t.Field("effectParticle", &ElectricShieldObjectGame::effectParticle);
    t.Check([](const ElectricShieldObjectGame& s, CheckContext& ctx) {
        if (!s.effectParticle) ctx.Problem("effectParticle", "an electric shield needs its particle effect");
    });
}
ENGINE_REGISTER(UrnObjectGame) {
    t.Field("animator", &UrnObjectGame::animator);
}

namespace {
void SetAnimatorBool(const Ref<Animator>& animator, const char* name, bool value) {
    if (Animator* a = animator.get()) a->SetBool(name, value);
}
bool IsOpen(StaticStateObjectEnum s) {
    return s == StaticStateObjectEnum::Open;
}
}  // namespace

// ---- Hatch: open, it drops every kind but a car and stops a car for good. ----

void HatchObjectGame::ChangeState(int idState) {
    // The base call comes first because it stores currentStateObject, which the next line reads;
    // the other way round the animator would show the previous state. The same order holds in the
    // other four.
    StaticObjectGame::ChangeState(idState);
    SetAnimatorBool(hatchAnimator, "isOpen", IsOpen(currentStateObject));
}

void HatchObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // The lookup gives null for a collider with no effect interface, such as scenery.
    if (!o || !IsOpen(currentStateObject)) return;
    if (o->GetName() == NameObjectGameEnum::Car) {
        o->AffectState(TypeAffectEnum::Stop);
        if (ParticleSystem* p = effectCarParticle.get()) p->Play();
    } else {
        // For a pedestrian this ends in Death(true), which plays "fall" and reports PeopleDamage.
        o->AffectState(TypeAffectEnum::Fall);
    }
}

// ---- Dog: awake (open), it makes a pedestrian run. ----

void DogObjectGame::ChangeState(int idState) {
    StaticObjectGame::ChangeState(idState);
    // Inverted, unlike the other obstacles: the flag is true while the dog is closed.
    SetAnimatorBool(animator, "isIdle", !IsOpen(currentStateObject));
}

void DogObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // The person takes upSpeed and keeps it after leaving the volume, as nothing here acts on
    // exit.
    if (o && IsOpen(currentStateObject) && o->GetName() == NameObjectGameEnum::People)
        o->AffectState(TypeAffectEnum::SpeedUp);
}

// ---- Fence: closed, it turns a pedestrian back. ----

void FenceObjectGame::ChangeState(int idState) {
    StaticObjectGame::ChangeState(idState);
    SetAnimatorBool(animator, "isOpen", IsOpen(currentStateObject));
}

void FenceObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // The one obstacle here that acts while closed. Each entry flips the direction, so a person
    // who meets a closed fence on the way back is turned forward again.
    if (o && !IsOpen(currentStateObject) && o->GetName() == NameObjectGameEnum::People)
        o->AffectState(TypeAffectEnum::ChangeMove);
}

// ---- Electric shield: open, it kills a pedestrian. ----

void ElectricShieldObjectGame::ChangeState(int idState) {
    StaticObjectGame::ChangeState(idState);
    SetAnimatorBool(animator, "isOpen", IsOpen(currentStateObject));
}

void ElectricShieldObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    if (!o || !IsOpen(currentStateObject) || o->GetName() != NameObjectGameEnum::People) return;
    // The person's death is reported inside this call, before the particles and the sound start.
    o->AffectState(TypeAffectEnum::Destroy);
    if (ParticleSystem* p = effectParticle.get()) p->Play();
    // An empty clip name means a silent hit.
    if (!hitAudioClip.empty()) audio::PlaySound(hitAudioClip, audio::PlayOptions{});
}

// ---- Urn: open, it slows a pedestrian. ----

void UrnObjectGame::ChangeState(int idState) {
    StaticObjectGame::ChangeState(idState);
    SetAnimatorBool(animator, "isOpen", IsOpen(currentStateObject));
}

void UrnObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // The person goes on at secondSpeed, and meeting another open urn changes nothing more, since
    // SetSpeed ignores equal speeds.
    if (o && IsOpen(currentStateObject) && o->GetName() == NameObjectGameEnum::People)
        o->AffectState(TypeAffectEnum::SlowDown);
}

}  // namespace game
