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
    DynamicObjectGame::Init();
    currentEffect = TypeAffectEnum::None;
    SeedLegFromWaypoint();
    if (IsNeedSaveData() && !recordInfo) {
        recordInfo = std::make_unique<RecordInfoDynamicObjectGame>(this);
        recordInfo->Record();
    }
}

void TrashCanObjectGame::Move() {
    if (pathMove.empty() || currentStateObject == DynamicStateObjectEnum::Death) return;
    if (currentEffect == TypeAffectEnum::Stop || currentEffect == TypeAffectEnum::Pause) return;
    if (timerWaitToStart > currentTimerWait) {
        currentTimerWait += Time::deltaTime();
        return;
    }
    PathLegStep(rigidbody.get(), currentSpeed, true);
    if (!ArrivedAtLegEnd() || AdvanceWaypoint()) return;
    currentSpeed = 0;
    startPosition = transform().position();
    currentEffect = TypeAffectEnum::Stop;
    if (currentStateObject != DynamicStateObjectEnum::Idle) currentStateObject = DynamicStateObjectEnum::Idle;
}

void TrashCanObjectGame::OnTriggerEnter(Collider& other) {
    IAffectStateObject* o = FindAffectStateObject(other);
    if (!o) return;
    switch (o->GetName()) {
        case NameObjectGameEnum::People:
            if (currentSpeed > 0) {
                o->AffectState(TypeAffectEnum::Destroy);
                PlayClip(hitAudioClip);
                currentSpeed = 0;
            }
            break;
        case NameObjectGameEnum::Ball:
            if (o->CurrentEffect() != TypeAffectEnum::Destroy) {
                o->AffectState(TypeAffectEnum::Destroy);
                currentSpeed = secondSpeed;
                startPosition = transform().position();
                currentTimePath = 0;
            }
            break;
        case NameObjectGameEnum::Car:
            o->AffectState(TypeAffectEnum::Destroy);
            currentSpeed = 0;
            if (ParticleSystem* p = effectParticle.get()) p->Play();
            break;
        default:
            break;
    }
}

void TrashCanObjectGame::AffectState(TypeAffectEnum typeAffect) {
    switch (typeAffect) {
        case TypeAffectEnum::SlowDown:
            currentSpeed = secondSpeed;
            startPosition = transform().position();
            break;
        case TypeAffectEnum::Stop:
            currentEffect = TypeAffectEnum::Stop;
            break;
        case TypeAffectEnum::Pause:
            if (currentEffect != TypeAffectEnum::Stop) currentEffect = TypeAffectEnum::Pause;
            break;
        case TypeAffectEnum::Resume:
            if (currentEffect != TypeAffectEnum::Stop) currentEffect = TypeAffectEnum::None;
            break;
        case TypeAffectEnum::Destroy:
            currentStateObject = DynamicStateObjectEnum::Death;
            PlayClip(hitAudioClip);
            break;
        default:
            break;
    }
}

void TrashCanObjectGame::Record() {
    if (recordInfo) recordInfo->Record();
}

void TrashCanObjectGame::Restore() {
    if (recordInfo) recordInfo->RestorePositions();
}

void TrashCanObjectGame::Revers(float interpolation) {
    if (!recordInfo) return;
    ApplyReversPose(*recordInfo, interpolation);
    CopyCountersFromRecord(*recordInfo);
}

}  // namespace game
