/*
 * Switches a traffic light between Close and Open by its own period or by the player's choice, and
 * holds or releases the cars in its crossing zones. The zones only forward their overlaps; the
 * light keeps the one list of cars inside, enterObjects. A car gets the effect of the current
 * colour when it enters, and all listed cars get the new one at each ChangeState. Init must run
 * before the zones can report, as it hands them the light. A rewind follows the recorded timer,
 * and at the first keyframe puts back the starting state.
 */
#include "game/objects/traffic_light_object_game.h"

#include "game/level/play_state.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(TrafficLightInfo) {
    t.Field("activateTransform", &TrafficLightInfo::activateTransform);
    t.Field("canAcitavateSprite", &TrafficLightInfo::canAcitavateSprite);
    t.Field("activateSprite", &TrafficLightInfo::activateSprite);
    t.Field("animator", &TrafficLightInfo::animator);
}

ENGINE_REGISTER(ZoneLightCross) {
    t.Field("meshRenderer", &ZoneLightCross::meshRenderer);
}

ENGINE_REGISTER(TrafficLightObjectGame) {
    t.Field("trafficLights", &TrafficLightObjectGame::trafficLights);
    t.Field("zoneLightCrosses", &TrafficLightObjectGame::zoneLightCrosses);
    t.Check([](const TrafficLightObjectGame& l, CheckContext& ctx) {
        for (size_t i = 0; i < l.trafficLights.size(); ++i)
            if (!l.trafficLights[i].animator)
                ctx.Problem("trafficLights", "head " + std::to_string(i) + " needs an animator");
        for (size_t i = 0; i < l.zoneLightCrosses.size(); ++i)
            if (!l.zoneLightCrosses[i])
                ctx.Problem("zoneLightCrosses", "entry " + std::to_string(i) + " is empty");
        // The negated test also catches NaN. With 0 the light would switch on every Update.
        if (!(l.timerChangeState > 0))
            ctx.Problem("timerChangeState", "must be a positive number of seconds");
    });
}

// ---- Crossing zones. ----

void ZoneLightCross::Init(TrafficLightObjectGame* trafficLight) {
    trafficLightObject = Ref<TrafficLightObjectGame>(trafficLight);
    // Hides the zone's mesh only; the overlaps are still reported.
    if (MeshRenderer* r = meshRenderer.get()) r->set_enabled(false);
}

void ZoneLightCross::OnTriggerEnter(Collider& other) {
    if (TrafficLightObjectGame* light = trafficLightObject.get()) light->OnEnter(other);
}

void ZoneLightCross::OnTriggerExit(Collider& other) {
    if (TrafficLightObjectGame* light = trafficLightObject.get()) light->OnExit(other);
}

// ---- The light. ----

void TrafficLightObjectGame::Init() {
    BasicObjectGame::Init();
    ChangeState(static_cast<int>(defaultStateObject));
    // Done after ChangeState, which may have drawn the highlight if the light was still selected
    // from before.
    for (TrafficLightInfo& head : trafficLights) {
        HideHighlight(head.activateTransform);
        SetShown(head.activateSprite, false);
        SetShown(head.canAcitavateSprite, false);
    }
    enterObjects.clear();
    isActivatedObject = false;
    for (auto& z : zoneLightCrosses)
        if (ZoneLightCross* zone = z.get()) zone->Init(this);
    // Made once and kept by a later Init. The first keyframe is taken after ChangeState, so it
    // holds the default colour and a timer of 0, which is where a full rewind ends.
    if (IsNeedSaveData() && !recordInfo) {
        recordInfo = std::make_unique<RecordInfoStaticObjectGame>(this);
        recordInfo->Record();
    }
}

void TrafficLightObjectGame::Update() {
    if (!IsPlayingForward()) return;
    // The switch falls on the Update after the period is filled: with a period of 5 and steps of 1
    // s, five calls bring the timer to 5 and the sixth changes the colour.
    if (timerChangeState > currentTimer) {
        currentTimer += Time::deltaTime();
    } else {
        currentTimer = 0;
        ChangeState(currentStateObject == StaticStateObjectEnum::Close
                        ? static_cast<int>(StaticStateObjectEnum::Open)
                        : static_cast<int>(StaticStateObjectEnum::Close));
    }
}

// Does the whole switch itself. The state is stored first because the markers, the heads and the
// effect for the cars are all derived from it.
void TrafficLightObjectGame::ChangeState(int idState) {
    currentStateObject = static_cast<StaticStateObjectEnum>(idState);
    isChangeState = idState == 1;
    ActivateObject();
    bool open = currentStateObject == StaticStateObjectEnum::Open;
    for (TrafficLightInfo& head : trafficLights)
        if (Animator* a = head.animator.get()) a->SetBool("isOpen", open);
    // A copy: a car's reaction must not disturb the walk over the list.
    std::vector<Ref<IAffectStateObject>> inside = enterObjects;
    for (auto& car : inside)
        if (IAffectStateObject* c = car.get())
            c->AffectState(open ? TypeAffectEnum::Resume : TypeAffectEnum::Pause);
    // A switch by the player restarts the period too: made 3 s into a 5 s period, it gives the new
    // colour its full 5 s.
    currentTimer = 0;
}

void TrafficLightObjectGame::ActivateObject() {
    for (TrafficLightInfo& head : trafficLights) {
        if (isActivatedObject) {
            ShowHighlight(head.activateTransform);
            // The two sprites work as a pair: activateSprite shows in the second state of
            // infoState, canAcitavateSprite otherwise. A head that lacks either one keeps both as
            // they are.
            if (head.activateSprite && head.canAcitavateSprite && !infoState.empty()) {
                bool second = infoState.size() > 1 && currentStateObject == infoState[1].State;
                SetShown(head.activateSprite, second);
                SetShown(head.canAcitavateSprite, !second);
            }
        } else {
            HideHighlight(head.activateTransform);
            SetShown(head.activateSprite, false);
            SetShown(head.canAcitavateSprite, false);
        }
    }
}

void TrafficLightObjectGame::OnEnter(Collider& collider) {
    IAffectStateObject* o = FindAffectStateObject(collider);
    if (!o || o->GetName() != NameObjectGameEnum::Car) return;
    // A car is added once for each overlap reported, so one that touches two zones is listed
    // twice. OnExit takes out a single entry, and the car counts as inside until it has left both.
    enterObjects.emplace_back(o);
    // Sent at once, so a car arriving at a closed light does not wait for the next switch to be
    // paused.
    ApplyAffect(o);
}

void TrafficLightObjectGame::OnExit(Collider& collider) {
    IAffectStateObject* o = FindAffectStateObject(collider);
    if (!o) return;
    for (auto it = enterObjects.begin(); it != enterObjects.end(); ++it)
        if (it->raw() == o) {
            enterObjects.erase(it);
            return;
        }
}

void TrafficLightObjectGame::ApplyAffect(IAffectStateObject* objectGame) {
    if (!objectGame) return;
    objectGame->AffectState(currentStateObject == StaticStateObjectEnum::Open ? TypeAffectEnum::Resume
                                                                              : TypeAffectEnum::Pause);
}

// Entries whose car no longer exists are left out, so the result can be shorter than enterObjects.
std::vector<IAffectStateObject*> TrafficLightObjectGame::EnterObjects() const {
    std::vector<IAffectStateObject*> out;
    for (auto& c : enterObjects)
        if (IAffectStateObject* p = c.get()) out.push_back(p);
    return out;
}

void TrafficLightObjectGame::Record() {
    if (recordInfo) recordInfo->Record();
}

void TrafficLightObjectGame::Restore() {
    if (recordInfo) recordInfo->RestorePositions();
}

void TrafficLightObjectGame::Revers(float) {
    if (!recordInfo) return;
    const BasicStaticInfoKeyframes kept = recordInfo->RewoundState();
    // On the way back only the timer follows the record; the colour and the list of cars stay as
    // they are until the first keyframe.
    if (!recordInfo->AtFirstKeyframe()) {
        currentTimer = kept.Timer;
        return;
    }
    // Back to the start as Init left it: no car counted inside (the zones report the
    // cars again once their overlaps start afresh), the heads lit from their first
    // state as when the level was made, and the first keyframe's colour.
    enterObjects.clear();
    // The list is already empty here, so the ChangeState below sends no effect to any car. The
    // heads are reset before it, as it then sets their isOpen.
    for (TrafficLightInfo& head : trafficLights)
        if (Animator* a = head.animator.get()) a->ResetToStart();
    ChangeState(static_cast<int>(kept.StateObject));
    // Must follow ChangeState, which sets the timer to 0.
    currentTimer = kept.Timer;
}

// The cars in the zones are written as their places in the level's list.
void TrafficLightObjectGame::SaveState(StateWriter& w, const LevelObjectList& objects) const {
    StaticObjectGame::SaveState(w, objects);
    // The count goes first, so LoadState knows how many places to read.
    w.Put(static_cast<std::uint32_t>(enterObjects.size()));
    for (const auto& car : enterObjects) {
        std::int32_t index = -1;
        auto* o = dynamic_cast<BasicObjectGame*>(car.raw());
        for (size_t i = 0; i < objects.size() && o; ++i)
            if (objects[i].raw() == o) index = static_cast<std::int32_t>(i);
        w.Put(index);
    }
}

void TrafficLightObjectGame::LoadState(StateReader& r, const LevelObjectList& objects) {
    StaticObjectGame::LoadState(r, objects);
    std::uint32_t n = r.Get<std::uint32_t>();
    enterObjects.clear();
    // Checking the reader on each turn ends the loop early when the data runs short, whatever
    // count was read.
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        std::int32_t index = r.Get<std::int32_t>();
        // The range is tested before the list is indexed: with 10 objects, 9 is the last place
        // accepted. A place outside it gives null, the cast of null stays null, and so a bad place
        // and an object without the effect interface both fail the load below.
        BasicObjectGame* o =
            index >= 0 && index < static_cast<std::int32_t>(objects.size()) ? objects[index].get() : nullptr;
        auto* car = dynamic_cast<IAffectStateObject*>(o);
        if (!car) {
            r.Fail();
            return;
        }
        enterObjects.emplace_back(car, o->token());
    }
}

}  // namespace game
