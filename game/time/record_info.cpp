#include "game/time/record_info.h"

#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"

namespace game {

using namespace engine;

BaseRecordInfoObjectGame::BaseRecordInfoObjectGame(BasicObjectGame* objectGame) : ObjectGame(objectGame) {}

void BaseRecordInfoObjectGame::Record() {
    BasicObjectGame* o = ObjectGame.get();
    if (!o) return;
    InfoKeyframes.emplace_back(o->transform().position(), o->transform().localEulerAngles());
}

void BaseRecordInfoObjectGame::RestorePositions() {
    int count = static_cast<int>(InfoKeyframes.size());
    lastIndex = count - 1;
    secondToLastIndex = count - 2;
    popped = secondToLastIndex >= 0;
    if (!popped) return;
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
    if (InfoKeyDynamicFrames.size() == 1) return InfoKeyDynamicFrames.front();
    return BasicDynamicInfoKeyframes(currentWaypoint, currentTimePath, currentTimerWait,
                                     currentTimerWaitToStart, currentSpeed, stateObject);
}

void RecordInfoDynamicObjectGameWithAnim::Record() {
    RecordInfoDynamicObjectGame::Record();
    engine::Animator* a = Animator.get();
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

}  // namespace game

namespace game {

BasicStaticInfoKeyframes RecordInfoStaticObjectGame::RewoundState() const {
    if (InfoKeyStaticFrames.size() == 1) return InfoKeyStaticFrames.front();
    return BasicStaticInfoKeyframes(currentTimer, stateObject);
}

}  // namespace game
