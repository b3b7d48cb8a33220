/*
 * Walks a person along pathMove one leg at a time and turns effects from other objects into a new
 * speed, a wait, a turn or death. Move is the engine of it: it serves a wait first, then steps the
 * leg, then picks the next waypoint or ends the path. A stop only sets timers for the next Move to
 * act on, while speed changes, turns and death take hold at once. Death and endPath both shut Move
 * off. In a rewind ReversExtras sets the animator and the wait to match the recorded pose.
 */
#include "game/objects/people_object_game.h"

#include <cmath>

#include "game/level/play_state.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(ColorPeople) {
    t.Field("material", &ColorPeople::material);
    t.Field("NeedColor", &ColorPeople::NeedColor);
}

ENGINE_REGISTER(PeopleObjectGame) {
    t.Field("rigidbody", &PeopleObjectGame::rigidbody);
    t.Field("animator", &PeopleObjectGame::animator);
    t.Field("colorPeoples", &PeopleObjectGame::colorPeoples);
    t.Field("modelRenderer", &PeopleObjectGame::modelRenderer);
    t.Field("speedAnimationWalk", &PeopleObjectGame::speedAnimationWalk);
    t.Field("upSpeed", &PeopleObjectGame::upSpeed);
    t.Check([](const PeopleObjectGame& p, CheckContext& ctx) {
        if (!p.rigidbody) ctx.Problem("rigidbody", "a pedestrian needs a rigidbody");
        if (!p.animator) ctx.Problem("animator", "a pedestrian needs an animator");
        // Written as a negated test so that NaN is reported too. The value is the divisor of the
        // walk ratio in Init, SetSpeed and ReversExtras.
        if (!(p.speedAnimationWalk > 0)) ctx.Problem("speedAnimationWalk", "must be positive");
    });
}

namespace {
// A float in spite of its name: the ratio of walking speed to speedAnimationWalk, or a negative
// value while rewinding.
const char* kIsRevers = "isRevers";
const char* kIsMove = "isMove";
const char* kIsDeath = "isDeath";

}  // namespace

void PeopleObjectGame::Init() {
    InitMover();
    if (Animator* a = animator.get()) a->SetFloat(kIsRevers, currentSpeed / speedAnimationWalk);
    reversSpeed = SpeedReversOrDefault();
    CreateRecordOnce(animator.get());
    isReversMove = false;
    Recolour();
}

// Renderer materials may carry a " (Instance)" suffix, so the name is cut there before comparing:
// "Body (Instance)" matches an entry whose material is "Body". Entries without a material and
// empty renderer slots are skipped.
void PeopleObjectGame::Recolour() {
    SkinnedMeshRenderer* r = modelRenderer.get();
    if (!r) return;
    static const std::string kInstance = " (Instance)";
    for (const ColorPeople& entry : colorPeoples) {
        if (!entry.material) continue;
        for (const auto& m : r->materials()) {
            if (!m) continue;
            std::string name = m->name();
            size_t cut = name.find(kInstance);
            if (cut != std::string::npos) name.erase(cut);
            if (name == entry.material->name()) m->SetColor("_Color", entry.NeedColor);
        }
    }
}

void PeopleObjectGame::Move() {
    if (pathMove.empty() || currentStateObject == DynamicStateObjectEnum::Death || endPath) return;
    Animator* a = animator.get();
    float dt = Time::deltaTime();
    // While the wait runs, the person stands Idle. The inner block runs once per wait, since it
    // sets Idle itself, and it plays "stop" only if a Stop effect caused the wait.
    if (timerWaitToStart > currentTimerWait) {
        currentTimerWait += dt;
        if (currentStateObject != DynamicStateObjectEnum::Idle) {
            currentStateObject = DynamicStateObjectEnum::Idle;
            if (currentEffect == TypeAffectEnum::Stop && a) a->SetTrigger("stop");
            if (a) a->SetBool(kIsMove, false);
            currentEffect = TypeAffectEnum::None;
        }
        return;
    }
    if (currentStateObject != DynamicStateObjectEnum::Move) {
        currentStateObject = DynamicStateObjectEnum::Move;
        if (a) a->SetBool(kIsMove, true);
    }
    if (a) {
        AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        // The new wait starts on the next Move, which goes Idle and clears isMove; when 0.2 s have
        // passed, isMove is set again and the animation is looked at once more.
        if (info.IsName("ball finish") || info.IsName("ball loop")) {
            // Held by a ball: wait in short slices until the animation has left those states.
            currentTimerWait = 0;
            timerWaitToStart = 0.2f;
            return;
        }
    }
    PathLegStep(rigidbody.get(), currentSpeed, true);
    if (!ArrivedAtLegEnd()) return;
    // Forward, the leg runs from currentWaypoint to the point after it, so with 5 points the last
    // leg has index 3, which is 5 - 2. In reverse the target is currentWaypoint itself, so index 0
    // ends the walk. The cast keeps the subtraction signed: one point gives -1, not a huge number.
    bool pathDone =
        isReversMove ? currentWaypoint - 1 < 0 : currentWaypoint >= static_cast<int>(pathMove.size()) - 2;
    if (pathDone) {
        endPath = true;
        if (currentStateObject != DynamicStateObjectEnum::Idle) {
            currentStateObject = DynamicStateObjectEnum::Idle;
            if (a) a->SetBool(kIsMove, false);
        }
    } else if (isReversMove) {
        // The point just reached was pathMove[currentWaypoint], so the index drops first: from 2
        // the next target is pathMove[1].
        --currentWaypoint;
        currentTimePath = 0;
        startPosition = transform().position();
        endPosition = pathMove[currentWaypoint];
    } else {
        AdvanceWaypoint();
    }
}

void PeopleObjectGame::SetSpeed(float speed) {
    // Differences up to 0.1 are ignored, so a repeated effect with the same speed does not restart
    // the leg.
    if (std::fabs(currentSpeed - speed) <= 0.1f) return;
    currentSpeed = speed;
    if (Animator* a = animator.get()) a->SetFloat(kIsRevers, speed / speedAnimationWalk);
    RestartLegFromHere();
}

void PeopleObjectGame::AffectState(TypeAffectEnum typeAffect) {
    switch (typeAffect) {
        case TypeAffectEnum::SlowDown:
            SetSpeed(secondSpeed);
            break;
        case TypeAffectEnum::SpeedUp:
            SetSpeed(upSpeed);
            break;
        case TypeAffectEnum::Stop:
            timerWaitToStart = 2;
            currentEffect = TypeAffectEnum::Stop;
            // Without this, time left over from an earlier wait would shorten the stop: after a
            // 0.2 s wait it would last only 1.8 s. A second Stop during a wait starts the 2 s
            // again.
            currentTimerWait = 0;
            break;
        case TypeAffectEnum::Resume:
            // The timers are left alone, so a wait under way still runs out.
            currentEffect = TypeAffectEnum::None;
            break;
        case TypeAffectEnum::Destroy:
            Death(false);
            break;
        case TypeAffectEnum::Fall:
            Death(true);
            break;
        case TypeAffectEnum::ChangeMove:
            ChangeMove();
            break;
        default:
            break;
    }
}

// The waypoint index stays, because it names the back end of the current leg: between points 2 and
// 3 it is 2, so turning back aims at point 2 and turning again aims at point 3. The leg starts
// afresh from where the person stands.
void PeopleObjectGame::ChangeMove() {
    isReversMove = !isReversMove;
    startPosition = transform().position();
    currentTimePath = 0;
    if (isReversMove) {
        endPosition = pathMove.empty() ? startPosition : pathMove[currentWaypoint];
    } else if (currentWaypoint < static_cast<int>(pathMove.size()) - 1) {
        endPosition = pathMove[currentWaypoint + 1];
    }
}

void PeopleObjectGame::Death(bool isFall) {
    // Set before the report, so that whoever handles it finds the person dead already.
    currentStateObject = DynamicStateObjectEnum::Death;
    if (Animator* a = animator.get()) {
        a->SetTrigger(isFall ? "fall" : "death");
        a->SetBool(kIsDeath, true);
    }
    Harmed()(*this, TypeFailEnum::PeopleDamage);
}

void PeopleObjectGame::PauseObject() {
    // A dead person's animator is left running, so a pause does not freeze the death animation.
    if (currentStateObject == DynamicStateObjectEnum::Death) return;
    if (Animator* a = animator.get()) a->speed = 0;
}

void PeopleObjectGame::ResumeObject() {
    if (Animator* a = animator.get()) a->speed = 1;
}

void PeopleObjectGame::ReversExtras(bool atStart) {
    Animator* a = animator.get();
    if (atStart) {
        // As Init left the person: standing on the path, animator at its start
        // (no death pose, no trigger pending), frozen until play resumes.
        endPath = false;
        isReversMove = false;
        if (a) {
            a->ResetToStart();
            a->SetFloat(kIsRevers, currentSpeed / speedAnimationWalk);
        }
        PauseObject();
    } else {
        ResumeObject();
        // ResumeObject undoes a freeze left by an earlier pause, and the negative value makes the
        // walk play backwards.
        if (a) a->SetFloat(kIsRevers, -static_cast<float>(reversSpeed));
    }
    // Comes after the reset above, which would otherwise undo the recorded state. Key 0 means
    // there is nothing to play. recordInfo needs no check, as Revers returns early without one.
    if (int key = recordInfo->RewoundAnimatorKey(); a && key != 0) a->Play(key);
    timerWaitToStart = recordInfo->RewoundCounters().CurrentTimeToStart;
}

void PeopleObjectGame::SaveState(StateWriter& w, const LevelObjectList& objects) const {
    DynamicObjectGame::SaveState(w, objects);
    w.Put(reversSpeed);
    w.Put(isReversMove);
}

void PeopleObjectGame::LoadState(StateReader& r, const LevelObjectList& objects) {
    DynamicObjectGame::LoadState(r, objects);
    r.Get(reversSpeed);
    r.Get(isReversMove);
}

}  // namespace game
