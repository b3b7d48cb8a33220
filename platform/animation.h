// Animator controllers and animators: parameter-driven state machines whose
// states play clips on the parts of a model.
//
// A controller is content (one JSON file with its parameters, states,
// transitions and clips) shared by every animator that uses it; an Animator
// component keeps its own parameter values and playback. Clips move, turn and
// scale child transforms and change colours of renderer materials, sampled
// every frame at game time, so a time scale of 0 freezes every animator.
// Behaviours registered by name receive "state entered" and "state left".
//
// Controller file, an asset record (every list is optional except "states"):
//   {
//     "type": "AnimatorController",
//     "name": "People",
//     "parameters": [{"name": "isMove", "type": "Bool"},
//                    {"name": "isRevers", "type": "Float", "defaultFloat": 1},
//                    {"name": "stop", "type": "Trigger"}],
//     "defaultState": "idle",
//     "states": [{"name": "idle", "clip": "idle", "loop": true},
//                {"name": "walk", "clip": "walk", "loop": true, "speedParameter": "isRevers",
//                 "behaviours": ["SomeBehaviour"]}],
//     "transitions": [{"from": "idle", "to": "walk", "duration": 0.1,
//                      "conditions": [{"parameter": "isMove", "mode": "If"}]},
//                     {"from": "Any State", "to": "idle",
//                      "conditions": [{"parameter": "stop", "mode": "If"}]},
//                     {"from": "walk", "to": "idle", "hasExitTime": true, "exitTime": 3}],
//     "clips": [{"name": "walk", "curves": [
//       {"path": "LegL", "property": "localEulerAngles.x", "keys": [[0, -30], [0.5, 30], [1, -30]]},
//       {"path": "Body", "property": "material._Color", "keys": [[0, "#ffffff"], [1, "#ff0000"]]}]}]
//   }
// Clips live inline in their controller file. Curve properties: localPosition,
// localEulerAngles (also written localRotation), localScale, each whole (three
// values a key) or one axis (".x", ".y", ".z"); and material colours
// "material.<property>" or "material[<slot>].<property>", whole (three or four
// values, or "#rrggbb[aa]") or one channel (".r", ".g", ".b", ".a"). A key is
// [time, value] or {"time": t, "value": v}; times in seconds, increasing.
//
// Sections: hashes and content records | controller | state info and
// behaviours | animator | animator system.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"

namespace engine {

class StateReader;
class StateWriter;

class Animator;

// ============================================================================
// HASHES AND CONTENT RECORDS
// ============================================================================

ENGINE_ENUM(AnimatorControllerParameterType, Float, Bool, Trigger)
// If: a bool is true or a trigger is set; IfNot: a bool is false; Greater and
// Less compare a float with the threshold (strictly).
ENGINE_ENUM(AnimatorConditionMode, If, IfNot, Greater, Less)
ENGINE_ENUM(CurveInterpolation, Linear, Step)

struct AnimatorParameterDesc {
    ENGINE_RECORD(AnimatorParameterDesc);
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};

struct AnimatorConditionDesc {
    ENGINE_RECORD(AnimatorConditionDesc);
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateDesc {
    ENGINE_RECORD(AnimatorStateDesc);
    std::string name;
    std::string clip;  // empty: the state animates nothing and lasts one second
    float speed = 1;
    // A float parameter that multiplies the speed (negative plays backwards).
    std::string speedParameter;
    bool loop = false;
    // Names of registered StateMachineBehaviour classes.
    std::vector<std::string> behaviours;
};

struct AnimatorTransitionDesc {
    ENGINE_RECORD(AnimatorTransitionDesc);
    std::string from;  // a state name or "Any State"
    std::string to;
    std::vector<AnimatorConditionDesc> conditions;
    bool hasExitTime = false;
    // Normalised time of the source state at which the transition may start; below
    // 1 on a looping state it comes round on every loop.
    float exitTime = 1;
    // Cross-fade in seconds of animator time; 0 switches at once.
    float duration = 0;
    // Whether an Any State transition may restart the state that is already current.
    bool canTransitionToSelf = false;
};

// One key's value: 1 to 4 floats (a number, a list or a "#rrggbb[aa]" colour).
struct CurveValue {
    std::array<float, 4> v{0, 0, 0, 1};
    int count = 0;
};

struct AnimationKey {
    float time = 0;
    CurveValue value;
};

struct AnimationCurveDesc {
    ENGINE_RECORD(AnimationCurveDesc);
    std::string path;  // child path from the animator's object; "" for the object itself
    std::string property;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<AnimationKey> keys;
};

struct AnimationClipDesc {
    ENGINE_RECORD(AnimationClipDesc);
    std::string name;
    float length = -1;  // seconds; below 0: the time of the last key
    std::vector<AnimationCurveDesc> curves;
};

class RuntimeAnimatorController;

// A controller as content: an asset record ({"type": "AnimatorController", ...}).
// Loading checks it and builds its RuntimeAnimatorController once; change a record
// made in code before its first use.
struct AnimatorController {
    ENGINE_RECORD(AnimatorController);
    static constexpr const char* kAnyState = "Any State";
    static constexpr const char* kLayerName = "Base Layer";

    std::string name;
    std::vector<AnimatorParameterDesc> parameters;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorStateDesc> states;
    std::vector<AnimatorTransitionDesc> transitions;
    std::vector<AnimationClipDesc> clips;

    // The checked, ready-to-run form; null when the record is inconsistent (its
    // problems are logged the first time).
    std::shared_ptr<const RuntimeAnimatorController> runtime() const;
    // The same, giving the problems to the caller; `file` labels them.
    std::shared_ptr<const RuntimeAnimatorController> Build(const std::string& file,
                                                           std::vector<ContentProblem>& problems) const;

private:
    mutable std::shared_ptr<const RuntimeAnimatorController> runtime_;
    mutable std::vector<std::pair<std::string, std::string>> problems_;  // field, message
    mutable bool built_ = false;
};

template <>
struct FieldCodec<CurveValue> {
    static void Read(CurveValue& out, const Json& v, ReadContext& ctx);
    static Json Write(const CurveValue& v, WriteContext& ctx);
};
template <>
struct FieldCodec<AnimationKey> {
    static void Read(AnimationKey& out, const Json& v, ReadContext& ctx);
    static Json Write(const AnimationKey& v, WriteContext& ctx);
};

// ============================================================================
// CONTROLLER
// ============================================================================

// A checked, ready-to-run controller, built from an AnimatorController record.
// Immutable once built; animators share it.
class RuntimeAnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorControllerParameterType type;
        float defaultFloat = 0;
        bool defaultBool = false;
    };
    struct Condition {
        int parameter = 0;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: Any State
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
        float duration = 0;
        bool canTransitionToSelf = false;
    };
    enum class TargetKind { LocalPosition, LocalEulerAngles, LocalScale, MaterialColor };
    // One animated property of one part, shared by every clip that animates it.
    struct Target {
        std::string path;
        TargetKind kind = TargetKind::LocalPosition;
        int slot = 0;          // material slot
        std::string property;  // material colour property
    };
    struct Curve {
        int target = 0;
        int firstComponent = 0;  // x/r = 0 .. z/b = 2, a = 3
        int componentCount = 1;
        CurveInterpolation interpolation = CurveInterpolation::Linear;
        std::vector<float> times;
        std::vector<float> values;  // componentCount per key
    };
    struct Clip {
        std::string name;
        float length = 0;
        std::vector<Curve> curves;
    };
    struct State {
        std::string name;
        int shortNameHash = 0;
        int fullPathHash = 0;
        int clip = -1;
        float speed = 1;
        int speedParameter = -1;
        bool loop = false;
        std::vector<std::string> behaviours;
        std::vector<int> transitions;  // indices into transitions(), in file order
    };

    const std::string& name() const { return name_; }
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    // Any State transitions, in file order; they are tried before the current state's.
    const std::vector<int>& anyStateTransitions() const { return anyState_; }
    const std::vector<Clip>& clips() const { return clips_; }
    const std::vector<Target>& targets() const { return targets_; }
    int defaultState() const { return defaultState_; }

    // Index of the state with this short-name or full-path hash, or -1.
    int FindState(int hash) const;
    int FindParameter(std::string_view name) const;
    // Seconds that make normalised time 1 for a state (its clip's length, 1 without a clip).
    float StateLength(int state) const;

    // Builds from a record; null with the problems filled in when the record is
    // inconsistent. Problems name `file` and the record's fields.
    static std::shared_ptr<const RuntimeAnimatorController> Build(const AnimatorController& record,
                                                                  const std::string& file,
                                                                  std::vector<ContentProblem>& problems);

private:
    std::string name_;
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<int> anyState_;
    std::vector<Clip> clips_;
    std::vector<Target> targets_;
    int defaultState_ = 0;
};

// A controller file by content name, read, checked and built once and shared
// (Content::LoadAsset); null with the problems (logged when no list is given).
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& name,
                                                           std::vector<ContentProblem>* problems = nullptr);
// Reads and checks a controller's fields from JSON (without "type"); null with the
// problems (logged when no list is given). `file` labels the problems.
std::shared_ptr<AnimatorController> ParseAnimatorController(const Json& json, const std::string& file,
                                                            std::vector<ContentProblem>* problems);

// ============================================================================
// STATE INFO AND BEHAVIOURS
// ============================================================================

struct AnimatorStateInfo {
    std::string name;
    int shortNameHash = 0;
    int fullPathHash = 0;
    // Playback position in clip lengths: 0 at the start, 1 at the end, 2.5 halfway
    // through a loop's third round; negative when a state has played backwards past its start.
    float normalizedTime = 0;
    float length = 0;           // seconds
    float speed = 1;            // the state's own speed
    float speedMultiplier = 1;  // its speed parameter's value (1 without one)
    bool loop = false;
    // Whether this is the state `name`, short ("walk") or full ("Base Layer.walk").
    bool IsName(std::string_view name) const;
};

// Code attached to controller states by name. One instance per state per
// animator; it lives as long as the animator keeps its controller.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // The state became current (or the target of a cross-fade).
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo) {
        (void)animator;
        (void)stateInfo;
    }
    // The state was left: a transition away from it finished, or Play chose another state.
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo) {
        (void)animator;
        (void)stateInfo;
    }
};

namespace StateMachineBehaviours {
using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
// Registers a behaviour class under `name` (the name content uses); a second
// registration of the same name replaces the first.
void Register(const std::string& name, Factory factory);
bool IsRegistered(std::string_view name);
// A new instance, or null for an unknown name.
std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
}  // namespace StateMachineBehaviours

// In one .cpp: ENGINE_STATE_BEHAVIOUR(EndAnimationTitleScreenGame);
#define ENGINE_STATE_BEHAVIOUR(Type)                                                                \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineBehaviourRegistered_, __LINE__) = [] {   \
        ::engine::StateMachineBehaviours::Register(#Type, [] { return std::make_unique<Type>(); }); \
        return true;                                                                                \
    }()

// ============================================================================
// ANIMATOR
// ============================================================================

// Plays a controller on its object and the object's children. Parameters, the
// current state and behaviour instances belong to this animator; they are kept
// while it is disabled (a disabled animator neither advances nor poses).
//
// Each frame, after Update, the animator advances by game time x `speed`: the
// states' times move on (times their speed and speed parameter), then at most
// one transition starts (Any State transitions first, then the current state's,
// in file order; none while a cross-fade runs), then the pose is written. A
// frame whose animator time is 0 (time scale 0, or speed 0) advances nothing
// and takes no transition.
class Animator : public Component {
    ENGINE_COMPONENT(Animator, Component)
public:
    Animator();
    ~Animator() override;

    // Playback rate; 1 by default, 0 holds, negative plays backwards.
    float speed = 1;
    // The controller in use (content field "controller": a file name or the record
    // inline); changing it restarts the animator in the new controller's default state.
    std::shared_ptr<AnimatorController> controller;

    // A stable 32-bit hash of a name (CRC-32), as states and parameters are hashed.
    static int StringToHash(std::string_view name);

    // The built form of `controller`; null without one (or when it is inconsistent).
    std::shared_ptr<const RuntimeAnimatorController> runtimeAnimatorController() const;
    void SetController(std::shared_ptr<AnimatorController> c);
    // The controller file with this content name; one that cannot be used leaves the
    // animator without a controller.
    void LoadController(const std::string& name);

    // ---- Parameters. A missing parameter or one of another type is reported once and ignored. ----
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // also answers whether a trigger is set
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // ---- States (layer 0 is the only layer). ----
    // During a cross-fade the current state is the one being left.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state a cross-fade leads to; empty outside a cross-fade.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;
    int layerCount() const { return 1; }
    // Makes the state with this short-name (or full-path) hash current at once,
    // ending any cross-fade; its time starts at `normalizedTime`, or at 0 when
    // not given. Playing the state that is already current keeps its time unless
    // `normalizedTime` is given. Parts that other clips animate and the new state
    // does not go back to their rest pose (as they stood when the animator first
    // took hold of them), so no pose of the state left behind lingers. An unknown
    // hash is reported once and ignored.
    void Play(int stateHash, int layer = -1, float normalizedTime = std::numeric_limits<float>::quiet_NaN());
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = std::numeric_limits<float>::quiet_NaN());

    // Puts the animator back as it started: every parameter at its default (no
    // trigger set), the default state from time 0 without a cross-fade, and every
    // animated part in its rest pose. `speed` is left alone.
    void ResetToStart();

    // One step of `deltaSeconds` of game time (before `speed`): what the animator
    // system runs every frame with Time::deltaTime(). Tools may call it directly.
    void Evaluate(float deltaSeconds);
    // Finds the animated parts again (after the model's children changed).
    void Rebind();

    // The playback state (speed, parameters, states, times, a cross-fade under way) for a
    // scene snapshot. LoadState puts it back on the animator it was taken from, with the
    // same controller; a state of another shape leaves the reader failed.
    void SaveState(StateWriter& w) const;
    void LoadState(StateReader& r);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Runtime;
    Runtime& EnsureRuntime() const;
    bool Warn(const std::string& key, const std::string& message) const;
    int ParameterIndex(std::string_view name, AnimatorControllerParameterType wanted, bool allowTrigger,
                       const char* op) const;
    void Step(float clock);
    void ApplyPose();
    // The current values of target i (4 floats); writes the channels in `mask` of target i.
    void ReadTarget(size_t i, float* out) const;
    void WriteTarget(size_t i, std::uint8_t mask, const float* values);
    // The rest pose for every animated channel that the clip of `state` leaves alone (-1: all).
    void WriteRest(int state);
    void DispatchEvents();
    void QueueEvent(int state, bool enter, float normalizedTime) const;
    AnimatorStateInfo InfoOf(int state, float time) const;
    bool ConditionsHold(const RuntimeAnimatorController::Transition& t) const;
    void StartTransition(int index);
    void Bind();

    mutable std::unique_ptr<Runtime> rt_;
};

// ============================================================================
// ANIMATOR SYSTEM
// ============================================================================

// Runs every enabled animator once a frame in OnAfterUpdate, after Update,
// routines and delayed calls, and (order 100) after the tween system, so a part
// that a clip animates ends the frame in its clip's pose. Animators run in the
// order they were enabled.
class AnimatorSystem : public EngineSystem {
public:
    static AnimatorSystem& Get();
    int order() const override { return 100; }
    void OnAfterUpdate() override;
    void OnComponentDestroyed(Component* c) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    size_t animatorCount() const;

private:
    std::vector<Animator*> animators_;
    bool running_ = false;
    size_t holes_ = 0;
};

}  // namespace engine
