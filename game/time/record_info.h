// Keyframe records: every object that takes part in the rewind owns one, an
// append-only stack of keyframes of its own state. The recorder tells all
// objects at the same moments to push one (Record) and, while rewinding, to
// pop one (RestorePositions); after a pop the record exposes the popped
// keyframe and the one before it, which the object blends between.
//
// The oldest keyframe is never popped. All lists of one record have the same
// length. Keyframes are small values kept in chunked storage, so a long
// recording costs its entries and little more.
#pragma once

#include <deque>

#include "game/core/enums.h"
#include "platform/animation.h"
#include "platform/scene.h"

namespace game {

class BasicObjectGame;

struct BasicInfoKeyframes {
    BasicInfoKeyframes(engine::Vector3 positions, engine::Vector3 rotations)
        : Positions(positions), Rotations(rotations) {}
    engine::Vector3 Positions;  // world position
    engine::Vector3 Rotations;  // local Euler angles, degrees
};

struct BasicDynamicInfoKeyframes {
    BasicDynamicInfoKeyframes(int currentWaypoint, float currentTimePath, float currentTimerWait,
                              float currentTimeToStart, float currentSpeed,
                              DynamicStateObjectEnum stateObject)
        : CurrentWaypoint(currentWaypoint),
          CurrentTimePath(currentTimePath),
          CurrentTimerWait(currentTimerWait),
          CurrentTimeToStart(currentTimeToStart),
          CurrentSpeed(currentSpeed),
          StateObject(stateObject) {}
    int CurrentWaypoint;
    float CurrentTimePath;
    float CurrentTimerWait;
    float CurrentTimeToStart;
    float CurrentSpeed;
    DynamicStateObjectEnum StateObject;
};

struct AnimatorInfoKeyframes {
    explicit AnimatorInfoKeyframes(int state) : State(state) {}
    int State;  // short-name hash of the current state of layer 0
};

struct BasicStaticInfoKeyframes {
    BasicStaticInfoKeyframes(float timer, StaticStateObjectEnum stateObject)
        : Timer(timer), StateObject(stateObject) {}
    float Timer;
    StaticStateObjectEnum StateObject;
};

template <class T>
using KeyframeList = std::deque<T>;

class BaseRecordInfoObjectGame {
public:
    explicit BaseRecordInfoObjectGame(BasicObjectGame* objectGame);
    virtual ~BaseRecordInfoObjectGame() = default;
    BaseRecordInfoObjectGame(const BaseRecordInfoObjectGame&) = delete;
    BaseRecordInfoObjectGame& operator=(const BaseRecordInfoObjectGame&) = delete;

    // Pushes one keyframe of the object's current state.
    virtual void Record();
    // Pops the newest keyframe (never the last one) and exposes it and the one before it.
    virtual void RestorePositions();
    // For a scene snapshot taken in forward play: how many keyframes there are and what the
    // last pop exposed (the keyframes themselves are not kept: forward play never reads
    // them). LoadState drops the keyframes recorded since, or repeats the newest one up
    // to the count then when the record stands before the snapshot.
    virtual void SaveState(engine::StateWriter& w) const;
    virtual void LoadState(engine::StateReader& r);

    engine::Ref<BasicObjectGame> ObjectGame;
    KeyframeList<BasicInfoKeyframes> InfoKeyframes;
    engine::Vector3 currentPosition, previousPosition;
    engine::Vector3 currentRotation, previousRotation;
    int lastIndex = 0;
    int secondToLastIndex = -1;

protected:
    // Whether the last RestorePositions took a keyframe off.
    bool popped = false;
};

// Moving objects: placement plus the path-following state.
class RecordInfoDynamicObjectGame : public BaseRecordInfoObjectGame {
public:
    explicit RecordInfoDynamicObjectGame(BasicObjectGame* objectGame)
        : BaseRecordInfoObjectGame(objectGame) {}
    void Record() override;
    void RestorePositions() override;
    void SaveState(engine::StateWriter& w) const override;
    void LoadState(engine::StateReader& r) override;

    // One keyframe left: the rewind has reached the start.
    bool AtFirstKeyframe() const { return InfoKeyDynamicFrames.size() < 2; }
    // The path state a rewind step gives the object: the popped keyframe's, and at
    // the first keyframe that keyframe's own, so a full rewind ends exactly at the start.
    BasicDynamicInfoKeyframes RewoundCounters() const;

    KeyframeList<BasicDynamicInfoKeyframes> InfoKeyDynamicFrames;
    int currentWaypoint = 0;
    float currentTimerWaitToStart = 0;
    float currentTimePath = 0;
    float currentTimerWait = 0;
    float currentSpeed = 0;
    DynamicStateObjectEnum stateObject = DynamicStateObjectEnum::Idle;
};

// Moving objects with an animator: also the current animation state.
class RecordInfoDynamicObjectGameWithAnim : public RecordInfoDynamicObjectGame {
public:
    RecordInfoDynamicObjectGameWithAnim(BasicObjectGame* objectGame, engine::Animator* animator)
        : RecordInfoDynamicObjectGame(objectGame), Animator(animator) {}
    void Record() override;
    void RestorePositions() override;
    void SaveState(engine::StateWriter& w) const override;
    void LoadState(engine::StateReader& r) override;

    // The animation state a rewind step plays: the popped keyframe's, at the first keyframe its own.
    int RewoundAnimatorKey() const;

    KeyframeList<AnimatorInfoKeyframes> AnimatorKeyFrame;
    engine::Ref<engine::Animator> Animator;
    int CurrentAnimatorKey = 0;
};

// Two-state objects (traffic lights): also the state and its timer.
class RecordInfoStaticObjectGame : public BaseRecordInfoObjectGame {
public:
    explicit RecordInfoStaticObjectGame(BasicObjectGame* objectGame) : BaseRecordInfoObjectGame(objectGame) {}
    void Record() override;
    void RestorePositions() override;
    void SaveState(engine::StateWriter& w) const override;
    void LoadState(engine::StateReader& r) override;

    bool AtFirstKeyframe() const { return InfoKeyStaticFrames.size() < 2; }
    // The timer and state a rewind step gives the object: the popped keyframe's, at the
    // first keyframe its own.
    BasicStaticInfoKeyframes RewoundState() const;

    KeyframeList<BasicStaticInfoKeyframes> InfoKeyStaticFrames;
    float currentTimer = 0;
    StaticStateObjectEnum stateObject = StaticStateObjectEnum::Close;
};

}  // namespace game
