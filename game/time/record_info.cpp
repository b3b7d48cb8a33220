/*
 * Captures object state as keyframes and unwinds it again for the rewind. Each override of Record,
 * RestorePositions, SaveState and LoadState runs its parent's version first and then handles its
 * own list. The base pop sets popped, which decides whether the derived classes pop as well. After
 * a pop the exposed fields hold the removed keyframe, and the Rewound methods turn to the
 * remaining one once their list is down to a single entry.
 */
#include "game/time/record_info.h"

#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

BaseRecordInfoObjectGame::BaseRecordInfoObjectGame(BasicObjectGame* objectGame) : ObjectGame(objectGame) {}

void BaseRecordInfoObjectGame::Record() {
    BasicObjectGame* o = ObjectGame.get();
    if (!o) return;
    // World position is paired with local angles, so restoring has to write the same two
    // properties.
    InfoKeyframes.emplace_back(o->transform().position(), o->transform().localEulerAngles());
}

void BaseRecordInfoObjectGame::RestorePositions() {
    // Signed, so that a single keyframe gives secondToLastIndex -1, which stops the pop and leaves
    // the exposed values as they were. With three keyframes the indices are 2 and 1, and two
    // keyframes remain afterwards.
    int count = static_cast<int>(InfoKeyframes.size());
    lastIndex = count - 1;
    secondToLastIndex = count - 2;
    popped = secondToLastIndex >= 0;
    if (!popped) return;
    // These are references into the list, so the values must be copied out before pop_back
    // destroys the newest entry.
    const BasicInfoKeyframes& last = InfoKeyframes[lastIndex];
    const BasicInfoKeyframes& before = InfoKeyframes[secondToLastIndex];
    currentPosition = last.Positions;
    previousPosition = before.Positions;
    currentRotation = last.Rotations;
    previousRotation = before.Rotations;
    InfoKeyframes.pop_back();
}

// ---- Moving objects. ----

void RecordInfoDynamicObjectGame::Record() {
    BaseRecordInfoObjectGame::Record();
    if (auto* d = dynamic_cast<DynamicObjectGame*>(ObjectGame.get()))
        InfoKeyDynamicFrames.emplace_back(d->CurrentWaypoint(), d->CurrentTimePath(), d->CurrentTimerWait(),
                                          d->TimerWaitToStart(), d->CurrentSpeed(), d->CurrentStateObject());
}

void RecordInfoDynamicObjectGame::RestorePositions() {
    BaseRecordInfoObjectGame::RestorePositions();
    // An object that is not a moving one recorded placement only.
    if (!popped || InfoKeyDynamicFrames.empty()) return;
    const BasicDynamicInfoKeyframes& k = InfoKeyDynamicFrames.back();
    currentWaypoint = k.CurrentWaypoint;
    currentTimePath = k.CurrentTimePath;
    currentTimerWait = k.CurrentTimerWait;
    currentSpeed = k.CurrentSpeed;
    currentTimerWaitToStart = k.CurrentTimeToStart;
    stateObject = k.StateObject;
    InfoKeyDynamicFrames.pop_back();
}

BasicDynamicInfoKeyframes RecordInfoDynamicObjectGame::RewoundCounters() const {
    // Popping the second of two keyframes exposes that one's state, while the rewind has to land
    // on the first. With waypoints 0 and 3 recorded, currentWaypoint becomes 3 but waypoint 0 is
    // returned. With 0, 3 and 5 the pop leaves two entries, so the exposed 5 is returned.
    if (InfoKeyDynamicFrames.size() == 1) return InfoKeyDynamicFrames.front();
    return BasicDynamicInfoKeyframes(currentWaypoint, currentTimePath, currentTimerWait,
                                     currentTimerWaitToStart, currentSpeed, stateObject);
}

void RecordInfoDynamicObjectGameWithAnim::Record() {
    RecordInfoDynamicObjectGame::Record();
    engine::Animator* a = Animator.get();
    // A missing animator pushes 0 instead of skipping, so the list still gains one entry per call.
    AnimatorKeyFrame.emplace_back(a ? a->GetCurrentAnimatorStateInfo(0).shortNameHash : 0);
}

void RecordInfoDynamicObjectGameWithAnim::RestorePositions() {
    RecordInfoDynamicObjectGame::RestorePositions();
    if (!popped || AnimatorKeyFrame.empty()) return;
    CurrentAnimatorKey = AnimatorKeyFrame.back().State;
    AnimatorKeyFrame.pop_back();
}

int RecordInfoDynamicObjectGameWithAnim::RewoundAnimatorKey() const {
    return AnimatorKeyFrame.size() == 1 ? AnimatorKeyFrame.front().State : CurrentAnimatorKey;
}

// ---- Two-state objects. ----

void RecordInfoStaticObjectGame::Record() {
    BaseRecordInfoObjectGame::Record();
    if (auto* s = dynamic_cast<StaticObjectGame*>(ObjectGame.get()))
        InfoKeyStaticFrames.emplace_back(s->CurrentTimer(), s->CurrentStateObject());
}

void RecordInfoStaticObjectGame::RestorePositions() {
    BaseRecordInfoObjectGame::RestorePositions();
    if (!popped || InfoKeyStaticFrames.empty()) return;
    currentTimer = InfoKeyStaticFrames.back().Timer;
    stateObject = InfoKeyStaticFrames.back().StateObject;
    InfoKeyStaticFrames.pop_back();
}

// ---- Snapshots. ----

namespace {
// Keyframes recorded since the snapshot are dropped. A record that stands before the
// snapshot (play branched back and ended earlier) repeats its newest keyframe up to the
// count the snapshot had: forward play never reads keyframes, only a rewind shows them.
template <class List>
void FitTo(List& list, StateReader& r) {
    std::uint32_t n = r.Get<std::uint32_t>();
    // A count of 4 against 7 entries erases the last 3; against 2 entries the loop below appends
    // the newest twice.
    if (n < list.size()) list.erase(list.begin() + n, list.end());
    // An empty list has no newest keyframe to repeat, and calling back() on it would be undefined.
    if (n > list.size() && list.empty()) {
        r.Fail();
        return;
    }
    while (list.size() < n)
        list.push_back(list.back());
}
}  // namespace

void BaseRecordInfoObjectGame::SaveState(StateWriter& w) const {
    // The count goes first because FitTo reads it before LoadState reads the fields. Values are
    // read back by position, so both methods must keep the same order.
    w.Put(static_cast<std::uint32_t>(InfoKeyframes.size()));
    w.Put(currentPosition);
    w.Put(previousPosition);
    w.Put(currentRotation);
    w.Put(previousRotation);
    w.Put(lastIndex);
    w.Put(secondToLastIndex);
    w.Put(popped);
}

void BaseRecordInfoObjectGame::LoadState(StateReader& r) {
    FitTo(InfoKeyframes, r);
    r.Get(currentPosition);
    r.Get(previousPosition);
    r.Get(currentRotation);
    r.Get(previousRotation);
    r.Get(lastIndex);
    r.Get(secondToLastIndex);
    r.Get(popped);
}

void RecordInfoDynamicObjectGame::SaveState(StateWriter& w) const {
    BaseRecordInfoObjectGame::SaveState(w);
    w.Put(static_cast<std::uint32_t>(InfoKeyDynamicFrames.size()));
    // This order differs from the keyframe constructor's, which takes the wait to start fourth.
    // LoadState mirrors the order here.
    w.Put(currentWaypoint);
    w.Put(currentTimerWaitToStart);
    w.Put(currentTimePath);
    w.Put(currentTimerWait);
    w.Put(currentSpeed);
    w.Put(stateObject);
}

void RecordInfoDynamicObjectGame::LoadState(StateReader& r) {
    BaseRecordInfoObjectGame::LoadState(r);
    FitTo(InfoKeyDynamicFrames, r);
    r.Get(currentWaypoint);
    r.Get(currentTimerWaitToStart);
    r.Get(currentTimePath);
    r.Get(currentTimerWait);
    r.Get(currentSpeed);
    r.Get(stateObject);
}

void RecordInfoDynamicObjectGameWithAnim::SaveState(StateWriter& w) const {
    RecordInfoDynamicObjectGame::SaveState(w);
    w.Put(static_cast<std::uint32_t>(AnimatorKeyFrame.size()));
    w.Put(CurrentAnimatorKey);
}

void RecordInfoDynamicObjectGameWithAnim::LoadState(StateReader& r) {
    RecordInfoDynamicObjectGame::LoadState(r);
    FitTo(AnimatorKeyFrame, r);
    r.Get(CurrentAnimatorKey);
}

void RecordInfoStaticObjectGame::SaveState(StateWriter& w) const {
    BaseRecordInfoObjectGame::SaveState(w);
    w.Put(static_cast<std::uint32_t>(InfoKeyStaticFrames.size()));
    w.Put(currentTimer);
    w.Put(stateObject);
}

void RecordInfoStaticObjectGame::LoadState(StateReader& r) {
    BaseRecordInfoObjectGame::LoadState(r);
    FitTo(InfoKeyStaticFrames, r);
    r.Get(currentTimer);
    r.Get(stateObject);
}

}  // namespace game

namespace game {

BasicStaticInfoKeyframes RecordInfoStaticObjectGame::RewoundState() const {
    // As in RewoundCounters, the popped values are one keyframe too late once a single entry is
    // left, so that entry's timer and state are returned.
    if (InfoKeyStaticFrames.size() == 1) return InfoKeyStaticFrames.front();
    return BasicStaticInfoKeyframes(currentTimer, stateObject);
}

}  // namespace game
