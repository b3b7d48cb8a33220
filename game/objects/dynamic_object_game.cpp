/*
 * Carries an object along straight legs between path points and keeps the counters that let its
 * motion be saved, rewound and resumed. FixedUpdate calls the kind's Move, which builds on the
 * helpers here: PathLegStep moves the body, ArrivedAtLegEnd tests the result and AdvanceWaypoint
 * seeds the next leg. A position follows from the leg's two ends, the time spent on it and the
 * speed, so these have to stay consistent with each other. ApplyReversPose puts the counters back
 * from a keyframe record, and RollAlongPath, TakeTrafficEffect and RunOver add the behaviour of
 * rolling objects.
 */
#include "game/objects/dynamic_object_game.h"

#include "game/core/audio.h"
#include "game/objects/affect_state_object.h"

#include "game/level/play_state.h"
#include "game/time/record_info.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(InfoStateDynamicObject) {
    t.Field("State", &InfoStateDynamicObject::State);
    t.Field("keyName", &InfoStateDynamicObject::keyName);
}

ENGINE_REGISTER(DynamicObjectGame) {
    t.Field("infoState", &DynamicObjectGame::infoState);
    t.Field("defaultStateObject", &DynamicObjectGame::defaultStateObject);
    t.Field("timerWaitToStart", &DynamicObjectGame::timerWaitToStart);
    t.Field("basicSpeed", &DynamicObjectGame::basicSpeed);
    t.Field("secondSpeed", &DynamicObjectGame::secondSpeed);
    t.Field("rotateSpeed", &DynamicObjectGame::rotateSpeed);
    t.Field("pathMove", &DynamicObjectGame::pathMove);
    t.Check([](const DynamicObjectGame& o, CheckContext& ctx) {
        if (o.pathMove.size() < 2)
            ctx.Problem("pathMove", "needs at least 2 points, has " + std::to_string(o.pathMove.size()));
        // ActivateObject compares the current state with the second entry, so a selectable object
        // needs one.
        if (o.isСanInteract && o.infoState.size() < 2)
            ctx.Problem("infoState",
                        "a selectable object needs 2 states, has " + std::to_string(o.infoState.size()));
        if (o.basicSpeed < 0) ctx.Problem("basicSpeed", "must not be negative");
        if (o.secondSpeed < 0) ctx.Problem("secondSpeed", "must not be negative");
    });
}

void DynamicObjectGame::Init() {
    endPath = false;
    // Each Init goes back to basicSpeed; secondSpeed comes in only through SlowDown or a crushed
    // ball. The path counters and leg ends are not reset here.
    currentSpeed = basicSpeed;
    currentStateObject = defaultStateObject;
    BasicObjectGame::Init();
}

void DynamicObjectGame::ChangeState(int idState) {
    currentStateObject = static_cast<DynamicStateObjectEnum>(idState);
    isChangeState = idState == 1;
    ActivateObject();
}

void DynamicObjectGame::ActivateObject() {
    // The size test comes first because it guards the access to entry 1; with fewer entries the
    // object counts as being in its first state.
    ShowStateMarkers(!infoState.empty(), infoState.size() > 1 && currentStateObject == infoState[1].State);
}

void DynamicObjectGame::OnPointerClick(const PointerEventData*) {
    if (!isActivatedObject) return;
    RequestStatePopup(defaultStateObject, currentStateObject, infoState);
}

void DynamicObjectGame::FixedUpdate() {
    // Waits and leg times advance inside Move, so they stand still whenever the level is not
    // playing forward.
    if (IsPlayingForward()) Move();
}

void DynamicObjectGame::SaveState(StateWriter& w, const LevelObjectList& objects) const {
    // The values carry no names, so LoadState has to read them in exactly this order, base class
    // first. A new field goes into both at the same place.
    BasicObjectGame::SaveState(w, objects);
    w.Put(startPosition);
    w.Put(endPosition);
    w.Put(endPath);
    w.Put(currentWaypoint);
    w.Put(currentTimePath);
    w.Put(currentTimerWait);
    w.Put(currentSpeed);
    w.Put(currentStateObject);
    w.Put(timerWaitToStart);
}

void DynamicObjectGame::LoadState(StateReader& r, const LevelObjectList& objects) {
    BasicObjectGame::LoadState(r, objects);
    r.Get(startPosition);
    r.Get(endPosition);
    r.Get(endPath);
    r.Get(currentWaypoint);
    r.Get(currentTimePath);
    r.Get(currentTimerWait);
    r.Get(currentSpeed);
    r.Get(currentStateObject);
    r.Get(timerWaitToStart);
}

// ---- The path-leg step. ----

DynamicObjectGame::LegMove DynamicObjectGame::ComputeLegStep(float v, bool turn, float dt) {
    // On a leg 6 long at speed 2 the duration is 3, so after 1.5 seconds t is 0.5 and the target
    // is the midpoint. The target comes from the total time on the leg, not from the last
    // position, so small errors do not add up.
    float d = Vector3::Distance(startPosition, endPosition);
    currentTimePath += dt;
    // The leg parameter is the time on the leg over the leg's duration d / v. A leg of
    // length 0 is done at once; a speed of 0 holds the object at the leg's start.
    float t;
    if (d <= 0)
        t = 1;
    else if (!(v > 0))
        t = 0;
    else
        t = currentTimePath / (d / v);
    LegMove m;
    m.position = Vector3::Lerp(startPosition, endPosition, t);
    m.rotation = transform().rotation();
    m.turns = turn;
    if (turn) {
        // Heights are dropped so that a sloping leg does not tilt the object. The look direction
        // lies halfway between the way to the leg's end and the present heading: facing +z with
        // the end towards +x, it is (0.5, 0, 0.5).
        Vector3 here = transform().position();
        Vector3 a = endPosition - here;
        a.y = 0;
        a = a.normalized();
        Vector3 f = transform().forward();
        f.y = 0;
        f = f.normalized();
        Vector3 look = Vector3::Lerp(a, f, 0.5f);
        // Facing exactly away (or nowhere) gives no direction: keep the present rotation.
        if (look.sqrMagnitude() > 1e-8f) {
            Quaternion target = Quaternion::LookRotation(look, Vector3::up());
            // The turn is eased: with steps of 0.02 and a rotateSpeed of 5, each step covers a
            // tenth of what remains to the target.
            m.rotation = Quaternion::Lerp(m.rotation, target, dt * rotateSpeed);
        }
    }
    return m;
}

void DynamicObjectGame::PathLegStep(Rigidbody* body, float v, bool turn) {
    LegMove m = ComputeLegStep(v, turn, Time::deltaTime());
    if (body) {
        body->MovePosition(m.position);
        if (m.turns) body->MoveRotation(m.rotation);
    } else {
        transform().SetPosition(m.position);
        if (m.turns) transform().SetRotation(m.rotation);
    }
}

bool DynamicObjectGame::ArrivedAtLegEnd() const {
    // The limit is compared squared, which saves a square root. The transform is read rather than
    // the step's target, so arrival shows only once the body has really moved there.
    return (transform().position() - endPosition).sqrMagnitude() < 0.01f;
}

bool DynamicObjectGame::AdvanceWaypoint() {
    // The last leg starts at the last point but one: with 4 points, waypoints 0 and 1 advance and
    // waypoint 2 answers false. The cast to int keeps the subtraction from wrapping on a path
    // shorter than 2.
    if (currentWaypoint >= static_cast<int>(pathMove.size()) - 2) return false;
    ++currentWaypoint;
    currentTimePath = 0;
    SeedLegFromWaypoint();
    return true;
}

void DynamicObjectGame::RestartLegFromHere() {
    // Start and time are reset together. Halfway along a leg of 6 at speed 2, a drop to speed 1
    // with the old values would give t = 1.5 / 6 = 0.25 and throw the object back; from here, the
    // remaining 3 simply take 3 seconds.
    startPosition = transform().position();
    currentTimePath = 0;
}

void DynamicObjectGame::SeedLegFromWaypoint() {
    if (pathMove.empty()) return;
    int last = static_cast<int>(pathMove.size()) - 1;
    // Both ends are clamped to the path, so a waypoint at the last point gives a leg of length 0,
    // which ComputeLegStep treats as done.
    int w = currentWaypoint < 0 ? 0 : (currentWaypoint > last ? last : currentWaypoint);
    startPosition = pathMove[w];
    endPosition = pathMove[w + 1 > last ? last : w + 1];
}

// ---- The rewind pose rule. ----

bool DynamicObjectGame::ApplyReversPose(RecordInfoDynamicObjectGame& record, float interpolation) {
    const BasicDynamicInfoKeyframes counters = record.RewoundCounters();
    // The counters go in before the first-keyframe branch because SeedLegFromWaypoint reads
    // currentWaypoint.
    currentWaypoint = counters.CurrentWaypoint;
    currentTimePath = counters.CurrentTimePath;
    currentTimerWait = counters.CurrentTimerWait;
    currentSpeed = counters.CurrentSpeed;
    currentStateObject = counters.StateObject;
    if (record.AtFirstKeyframe() && !record.InfoKeyframes.empty()) {
        // Both poses of the record are set to the first keyframe, so a blend between them gives
        // that same pose at any interpolation.
        record.currentPosition = record.previousPosition = record.InfoKeyframes.front().Positions;
        record.currentRotation = record.previousRotation = record.InfoKeyframes.front().Rotations;
        transform().SetPosition(record.previousPosition);
        transform().SetLocalEulerAngles(record.previousRotation);
        SeedLegFromWaypoint();
        ClearEffectForRewind();
        return true;
    }
    // At 1 the blend is the newer pose and at 0 the older: between x = 4 and x = 6, an
    // interpolation of 0.25 gives 4.5.
    transform().SetPosition(Vector3::Lerp(record.previousPosition, record.currentPosition, interpolation));
    transform().SetLocalEulerAngles(
        Vector3::Lerp(record.previousRotation, record.currentRotation, interpolation));
    return false;
}

void DynamicObjectGame::RollAlongPath(engine::Rigidbody* body, TypeAffectEnum& effect) {
    if (pathMove.empty() || currentStateObject == DynamicStateObjectEnum::Death) return;
    // A held object returns before the wait timer too, so a Pause during the wait lengthens it.
    if (effect == TypeAffectEnum::Stop || effect == TypeAffectEnum::Pause) return;
    if (timerWaitToStart > currentTimerWait) {
        currentTimerWait += engine::Time::deltaTime();
        return;
    }
    PathLegStep(body, currentSpeed, true);
    if (!ArrivedAtLegEnd() || AdvanceWaypoint()) return;
    // Parked at the end of the path for good.
    currentSpeed = 0;
    startPosition = transform().position();
    effect = TypeAffectEnum::Stop;
    if (currentStateObject != DynamicStateObjectEnum::Idle) currentStateObject = DynamicStateObjectEnum::Idle;
}

bool DynamicObjectGame::TakeTrafficEffect(TypeAffectEnum typeAffect, TypeAffectEnum& effect) {
    switch (typeAffect) {
        case TypeAffectEnum::SlowDown:
            currentSpeed = secondSpeed;
            startPosition = transform().position();
            return true;
        case TypeAffectEnum::Stop:
            effect = TypeAffectEnum::Stop;
            return true;
        case TypeAffectEnum::Pause:
            // Pause and Resume leave a Stop alone: after Pause, Stop, Resume the effect is still
            // Stop.
            if (effect != TypeAffectEnum::Stop) effect = TypeAffectEnum::Pause;
            return true;
        case TypeAffectEnum::Resume:
            if (effect != TypeAffectEnum::Stop) effect = TypeAffectEnum::None;
            return true;
        default:
            return false;
    }
}

bool DynamicObjectGame::RunOver(IAffectStateObject& other, const std::string& hitAudioClip) {
    switch (other.GetName()) {
        case NameObjectGameEnum::People:
            // A standing object harms nobody, yet the case still answers true, so the caller looks
            // no further.
            if (currentSpeed > 0) {
                other.AffectState(TypeAffectEnum::Destroy);
                if (!hitAudioClip.empty()) audio::PlaySound(hitAudioClip, audio::PlayOptions{});
                currentSpeed = 0;
            }
            return true;
        case NameObjectGameEnum::Ball:
            // A ball already destroyed is skipped, so touching it again neither restarts the leg
            // nor changes the speed.
            if (other.CurrentEffect() != TypeAffectEnum::Destroy) {
                other.AffectState(TypeAffectEnum::Destroy);
                currentSpeed = secondSpeed;
                startPosition = transform().position();
                currentTimePath = 0;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace game
