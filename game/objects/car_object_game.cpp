/*
 * Moves a car along its path and decides what its contacts do. Bump zones and traffic effects do
 * not move the car: they change the effect or speed that RollAlongPath reads at its next step.
 * Pedestrians and balls are left to RunOver, while whatever ends the car goes through Death. Bump
 * zones do nothing until they have been given their car, which Init does for those in the list.
 */
#include "game/objects/car_object_game.h"

#include "game/core/audio.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(BumpCar) {
    t.Field("typeBump", &BumpCar::typeBump);
}

ENGINE_REGISTER(CarObjectGame) {
    t.Field("rigidbody", &CarObjectGame::rigidbody);
    t.Field("bumps", &CarObjectGame::bumps);
    t.Field("hitCarAudioClip", &CarObjectGame::hitCarAudioClip);
    t.Field("hitAudioClip", &CarObjectGame::hitAudioClip);
    t.Field("effectCarParticle", &CarObjectGame::effectCarParticle);
    t.Check([](const CarObjectGame& c, CheckContext& ctx) {
        if (!c.rigidbody) ctx.Problem("rigidbody", "a car needs a rigidbody");
        for (size_t i = 0; i < c.bumps.size(); ++i)
            if (!c.bumps[i]) ctx.Problem("bumps", "entry " + std::to_string(i) + " is empty");
    });
}

namespace {
void PlayClip(const std::string& clip) {
    if (!clip.empty()) audio::PlaySound(clip, audio::PlayOptions{});
}
}  // namespace

// ---- Bump zones. ----

void BumpCar::Init(CarObjectGame* carObject) {
    carObjectGame = Ref<CarObjectGame>(carObject);
}

void BumpCar::OnTriggerEnter(Collider& other) {
    if (typeBump != TypeBumpCar::Front) return;
    CarObjectGame* car = carObjectGame.get();
    BumpCar* otherBump = other.gameObject().GetComponent<BumpCar>();
    // Only front against back counts, so of two queued cars the rear one waits: its front zone
    // meets the back zone ahead, while the leading car's back zone has already returned at the
    // first test.
    if (!car || !otherBump || otherBump->typeBump != TypeBumpCar::Back) return;
    if (car->currentEffect != TypeAffectEnum::Stop) car->currentEffect = TypeAffectEnum::Pause;
}

void BumpCar::OnTriggerExit(Collider& other) {
    if (typeBump != TypeBumpCar::Front) return;
    CarObjectGame* car = carObjectGame.get();
    if (!car || !other.gameObject().GetComponent<BumpCar>()) return;
    if (car->currentEffect != TypeAffectEnum::Stop) car->currentEffect = TypeAffectEnum::None;
}

// ---- The car. ----

void CarObjectGame::Init() {
    InitMover();
    for (auto& b : bumps)
        if (BumpCar* bump = b.get()) bump->carObjectGame = Ref<CarObjectGame>(this);
    CreateRecordOnce();
}

void CarObjectGame::Move() {
    // The effect goes in by reference, because parking at the end of the path writes Stop into it.
    RollAlongPath(rigidbody.get(), currentEffect);
}

void CarObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    // RunOver answers true for pedestrians and balls even when it did nothing to them, so only
    // other kinds reach the car test.
    if (!o || RunOver(*o, hitAudioClip)) return;
    if (o->GetName() == NameObjectGameEnum::Car) {
        Death();
        if (ParticleSystem* p = effectCarParticle.get()) p->Play();
    }
}

void CarObjectGame::AffectState(TypeAffectEnum typeAffect) {
    if (TakeTrafficEffect(typeAffect, currentEffect)) return;
    if (typeAffect == TypeAffectEnum::Destroy) {
        Death();
    }
}

void CarObjectGame::Death() {
    // The state is set before Harmed is raised, so listeners already see a dead car, and
    // RollAlongPath moves it no further.
    currentStateObject = DynamicStateObjectEnum::Death;
    PlayClip(hitCarAudioClip);
    Harmed()(*this, TypeFailEnum::CarDamage);
}

}  // namespace game
