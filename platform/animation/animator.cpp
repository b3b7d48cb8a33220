// The animator: parameters, the state machine, clip sampling and the pose,
// behaviour callbacks, and the system that runs animators every frame.
//
// Sections: runtime | parameters | states and Play | stepping | pose |
// behaviour events | animator system.
#include <algorithm>
#include <cmath>

#include "platform/animation.h"
#include "platform/snapshot.h"

namespace engine {

ENGINE_REGISTER(Animator) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    // A controller written inline is checked with the object that holds it.
    t.Check([](const Animator& a, CheckContext& ctx) {
        if (!a.controller) return;
        std::vector<ContentProblem> found;
        // Build runs here for the problems it appends to found; its result is dropped. Each field
        // name gets the "controller." prefix, so the report points into the nested record.
        a.controller->Build(ctx.file, found);
        for (const ContentProblem& p : found)
            ctx.Problem("controller." + p.field, p.message);
    });
}

// ============================================================================
// RUNTIME
// ============================================================================

struct Animator::Runtime {
    std::shared_ptr<AnimatorController> record;  // the controller field this runtime was made for
    bool initialised = false;
    std::shared_ptr<const RuntimeAnimatorController> ctrl;
    // Each parameter has a slot in both floats and bools whatever its type, so one parameter index
    // serves both vectors.
    std::vector<float> floats;
    std::vector<char> bools;  // bools and triggers

    // Index into the controller's states, or -1 when there is no controller or it has no states.
    int current = -1;
    float time = 0;     // seconds into the current state's clip (before looping)
    bool fresh = true;  // entered since the last step: an exit time of 0 counts
    // -1 when no cross-fade is running. While one runs, current is still the state being left.
    int next = -1;      // target of the running cross-fade
    float nextTime = 0;
    float fadeElapsed = 0;
    float fadeDuration = 0;

    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state

    struct Binding {
        Ref<Transform> transform;
        Ref<Renderer> renderer;
        // Euler angles last written: the axes a curve leaves alone keep these rather
        // than a fresh decomposition of the rotation, which may flip.
        Vector3 euler;
        // The rotation read back after the last write. As long as the transform still has exactly
        // this rotation, euler describes it; once something else turns the part, euler is stale
        // and is not used.
        Quaternion written;
        bool wroteRotation = false;
    };
    std::vector<Binding> bindings;  // per controller target
    bool bound = false;
    std::vector<float> snapshot;  // 4 per target: values when the running cross-fade began
    // 4 per target: the parts as they stood when first bound, before any clip moved them.
    std::vector<float> rest;
    std::vector<std::uint8_t> restTaken;
    // One bit per channel, bit 0 for x or red up to bit 3 for alpha. This is the union of clipMask
    // over all clips, and WriteRest uses it to leave untouched whatever no clip moves.
    std::vector<std::uint8_t> animated;               // per target: channels some clip animates
    std::vector<std::vector<std::uint8_t>> clipMask;  // per clip, per target: its channels
    std::vector<float> valA, valB;
    std::vector<std::uint8_t> maskA, maskB;

    struct Event {
        int state;
        bool enter;
        AnimatorStateInfo info;
    };
    std::vector<Event> events;
    bool dispatching = false;

    std::vector<std::string> warned;  // kept across controller changes
};

Animator::Animator() : rt_(std::make_unique<Runtime>()) {}
// Defined here because destroying the unique_ptr needs Runtime to be a complete type.
Animator::~Animator() = default;

// Logs a message once per key for the life of this animator and returns whether it was logged. The
// key decides what counts as the same problem, so callers put the parameter, path or slot into it;
// without this, a bad setup would log again each frame.
bool Animator::Warn(const std::string& key, const std::string& message) const {
    for (const std::string& k : rt_->warned)
        if (k == key) return false;
    rt_->warned.push_back(key);
    Debug::LogWarning("Animator on \"" + gameObject().path() + "\": " + message);
    return true;
}

// Brings the runtime in line with the controller field and returns it. Public calls go through
// here first, so assigning controller directly is noticed at the next call. The comparison is by
// pointer: the same controller object does not cause a rebuild, a different one restarts playback
// from its default state. The initialised flag tells "not built yet" from "built for no
// controller", as both have a null record.
Animator::Runtime& Animator::EnsureRuntime() const {
    Runtime& rt = *rt_;
    // A controller swapped from inside a behaviour callback takes over once the callbacks are done.
    if ((rt.initialised && rt.record == controller) || rt.dispatching) return rt;
    rt.initialised = true;
    rt.record = controller;
    rt.ctrl = controller ? controller->runtime() : nullptr;
    rt.floats.clear();
    rt.bools.clear();
    rt.current = -1;
    rt.next = -1;
    rt.time = rt.nextTime = rt.fadeElapsed = rt.fadeDuration = 0;
    rt.fresh = true;
    // From here on all that was sized for the old controller is dropped, including queued events,
    // whose state numbers would mean nothing in the new one.
    rt.behaviours.clear();
    rt.bindings.clear();
    rt.bound = false;
    rt.events.clear();
    if (!rt.ctrl) return rt;
    const RuntimeAnimatorController& c = *rt.ctrl;
    for (const auto& p : c.parameters()) {
        rt.floats.push_back(p.defaultFloat);
        rt.bools.push_back(p.defaultBool ? 1 : 0);
    }
    rt.behaviours.resize(c.states().size());
    for (size_t s = 0; s < c.states().size(); ++s)
        for (const std::string& name : c.states()[s].behaviours)
            if (auto b = StateMachineBehaviours::Create(name)) rt.behaviours[s].push_back(std::move(b));
    const size_t n = c.targets().size();
    rt.bindings.resize(n);
    rt.snapshot.assign(n * 4, 0.0f);
    rt.valA.assign(n * 4, 0.0f);
    rt.valB.assign(n * 4, 0.0f);
    rt.maskA.assign(n, 0);
    rt.maskB.assign(n, 0);
    rt.rest.assign(n * 4, 0.0f);
    rt.restTaken.assign(n, 0);
    rt.animated.assign(n, 0);
    rt.clipMask.assign(c.clips().size(), std::vector<std::uint8_t>(n, 0));
    for (size_t k = 0; k < c.clips().size(); ++k)
        for (const auto& curve : c.clips()[k].curves) {
            // The channels this curve drives, as bits: 3 components from component 0 give (8 - 1)
            // << 0 = 7, and 1 component from component 3 gives (2 - 1) << 3 = 8.
            const auto bits =
                static_cast<std::uint8_t>(((1u << curve.componentCount) - 1) << curve.firstComponent);
            rt.clipMask[k][curve.target] |= bits;
            rt.animated[curve.target] |= bits;
        }
    if (!c.states().empty()) {
        rt.current = c.defaultState();
        // The enter callback is queued, not run, so a getter that happens to build the runtime
        // does not call out to behaviours. It is sent by the next DispatchEvents, and it needs
        // behaviours to be filled already.
        QueueEvent(rt.current, true, 0);
    }
    return rt;
}

// Writes what playback changes, in the order LoadState reads it back; the two must be edited
// together. The controller itself is not written, so the loading animator must already have a
// matching one.
void Animator::SaveState(StateWriter& w) const {
    const Runtime& rt = EnsureRuntime();
    w.Put(speed);
    w.PutVector(rt.floats);
    w.PutVector(rt.bools);
    w.Put(rt.current);
    w.Put(rt.time);
    w.Put(rt.fresh);
    w.Put(rt.next);
    w.Put(rt.nextTime);
    w.Put(rt.fadeElapsed);
    w.Put(rt.fadeDuration);
    w.PutVector(rt.snapshot);
    w.Put(static_cast<std::uint32_t>(rt.bindings.size()));
    // The euler and written pair goes along so that a restored rotation is still recognised as the
    // animator's own and keeps its Euler angles.
    for (const Runtime::Binding& b : rt.bindings) {
        w.Put(b.euler);
        w.Put(b.written);
        w.Put(b.wroteRotation);
    }
    w.Put(static_cast<std::uint32_t>(rt.events.size()));
    for (const Runtime::Event& e : rt.events) {
        w.Put(e.state);
        w.Put(e.enter);
        w.PutString(e.info.name);
        w.Put(e.info.shortNameHash);
        w.Put(e.info.fullPathHash);
        w.Put(e.info.normalizedTime);
        w.Put(e.info.length);
        w.Put(e.info.speed);
        w.Put(e.info.speedMultiplier);
        w.Put(e.info.loop);
    }
}

// Reads back what SaveState wrote. EnsureRuntime comes first because it sizes the vectors for the
// present controller, and those sizes are what the saved data is checked against.
void Animator::LoadState(StateReader& r) {
    Runtime& rt = EnsureRuntime();
    r.Get(speed);
    // Taken before the reads, since GetVector may resize the vectors to what was saved.
    const size_t floats = rt.floats.size(), bools = rt.bools.size(), targets = rt.snapshot.size();
    r.GetVector(rt.floats);
    r.GetVector(rt.bools);
    r.Get(rt.current);
    r.Get(rt.time);
    r.Get(rt.fresh);
    r.Get(rt.next);
    r.Get(rt.nextTime);
    r.Get(rt.fadeElapsed);
    r.Get(rt.fadeDuration);
    r.GetVector(rt.snapshot);
    // Different counts mean the data belongs to another controller, and its indices would not fit
    // this one. The binding count is read last, and only if the vector sizes agree.
    if (rt.floats.size() != floats || rt.bools.size() != bools || rt.snapshot.size() != targets ||
        r.Get<std::uint32_t>() != rt.bindings.size()) {
        r.Fail();
        return;
    }
    for (Runtime::Binding& b : rt.bindings) {
        r.Get(b.euler);
        r.Get(b.written);
        r.Get(b.wroteRotation);
    }
    // Replaces the whole queue, including the enter event that EnsureRuntime may have added just
    // now for the default state.
    rt.events.resize(r.Get<std::uint32_t>());
    for (Runtime::Event& e : rt.events) {
        r.Get(e.state);
        r.Get(e.enter);
        r.GetString(e.info.name);
        r.Get(e.info.shortNameHash);
        r.Get(e.info.fullPathHash);
        r.Get(e.info.normalizedTime);
        r.Get(e.info.length);
        r.Get(e.info.speed);
        r.Get(e.info.speedMultiplier);
        r.Get(e.info.loop);
    }
}

// Switches at once, unless a behaviour callback is running: then EnsureRuntime keeps the old
// runtime and the new controller takes over at the first call after the callbacks.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    EnsureRuntime();
}

// On failure c is null and is still passed on, so the previous controller is removed rather than
// kept. The warning quotes the first problem found, if there is one.
void Animator::LoadController(const std::string& name) {
    std::vector<ContentProblem> problems;
    auto c = LoadAnimatorController(name, &problems);
    if (!c)
        Warn("controller:" + name,
             "cannot use animator controller \"" + name + "\" (" +
                 (problems.empty() ? std::string("unreadable") : problems.front().ToString()) +
                 "); the animator has none");
    SetController(std::move(c));
}

std::shared_ptr<const RuntimeAnimatorController> Animator::runtimeAnimatorController() const {
    return EnsureRuntime().ctrl;
}

// Parts are looked up again at the next Evaluate, since children may have come or gone while the
// animator was off. Parameters, state and time are left as they were, so playback goes on where it
// stopped.
void Animator::OnEnable() {
    rt_->bound = false;
    AnimatorSystem::Get().Add(this);
}

void Animator::OnDisable() {
    AnimatorSystem::Get().Remove(this);
}

// For use after the hierarchy below this object has changed. The lookup itself waits until Bind is
// next called; rest values already taken are kept, so the current animated pose does not become
// the new rest.
void Animator::Rebind() {
    rt_->bound = false;
}

// ============================================================================
// PARAMETERS
// ============================================================================

int Animator::ParameterIndex(std::string_view name, AnimatorControllerParameterType wanted, bool allowTrigger,
                             const char* op) const {
    Runtime& rt = EnsureRuntime();
    if (!rt.ctrl) {
        // The key is the same for all parameter calls, so an animator without a controller logs
        // this once and not per method or name.
        Warn("nocontroller",
             std::string("no controller; ") + op + "(\"" + std::string(name) + "\") is ignored");
        return -1;
    }
    int p = rt.ctrl->FindParameter(name);
    if (p < 0) {
        Warn("param:" + std::string(name),
             "the controller \"" + rt.ctrl->name() + "\" has no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    auto type = rt.ctrl->parameters()[p].type;
    if (type != wanted && !(allowTrigger && type == AnimatorControllerParameterType::Trigger)) {
        Warn("type:" + std::string(name) + ":" + op, std::string(op) + "(\"" + std::string(name) + "\"): \"" +
                                                         std::string(name) + "\" is a " + ToString(type) +
                                                         " parameter");
        return -1;
    }
    return p;
}

void Animator::SetBool(std::string_view name, bool value) {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Bool, false, "SetBool");
    if (p >= 0) rt_->bools[p] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Bool, true, "GetBool");
    return p >= 0 && rt_->bools[p] != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Float, false, "SetFloat");
    if (p < 0) return;
    // Float parameters can multiply a state's speed. One NaN or infinity here would get into the
    // state's time and stay there, so the old value is kept.
    if (!std::isfinite(value)) {
        Warn("nan:" + std::string(name), "SetFloat(\"" + std::string(name) +
                                             "\") was given a value that is not a "
                                             "finite number; the parameter keeps its value");
        return;
    }
    rt_->floats[p] = value;
}

float Animator::GetFloat(std::string_view name) const {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Float, false, "GetFloat");
    return p >= 0 ? rt_->floats[p] : 0.0f;
}

// Stays set until a transition that tests it starts, or until ResetTrigger or ResetToStart; it
// does not lapse at the end of the frame.
void Animator::SetTrigger(std::string_view name) {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Trigger, false, "SetTrigger");
    if (p >= 0) rt_->bools[p] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    int p = ParameterIndex(name, AnimatorControllerParameterType::Trigger, false, "ResetTrigger");
    if (p >= 0) rt_->bools[p] = 0;
}

// Lets callers ask without the warning that ParameterIndex would log.
bool Animator::HasParameter(std::string_view name) const {
    Runtime& rt = EnsureRuntime();
    return rt.ctrl && rt.ctrl->FindParameter(name) >= 0;
}

// ============================================================================
// STATES AND Play
// ============================================================================

AnimatorStateInfo Animator::InfoOf(int state, float time) const {
    AnimatorStateInfo info;
    const Runtime& rt = *rt_;
    if (!rt.ctrl || state < 0) return info;
    const RuntimeAnimatorController::State& s = rt.ctrl->states()[state];
    float len = rt.ctrl->StateLength(state);
    info.name = s.name;
    info.shortNameHash = s.shortNameHash;
    info.fullPathHash = s.fullPathHash;
    // Not wrapped, so it goes on counting loops: at 5 seconds with a StateLength of 2 it is 2.5,
    // two full loops and half of the third.
    info.normalizedTime = time / len;
    // A state without a clip reports a length of 1 second.
    info.length = s.clip >= 0 ? rt.ctrl->clips()[s.clip].length : 1.0f;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? rt.floats[s.speedParameter] : 1.0f;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    Runtime& rt = EnsureRuntime();
    if (layer != 0) {
        Warn("layer:" + std::to_string(layer),
             "there is no layer " + std::to_string(layer) + " (only layer 0)");
        return {};
    }
    return InfoOf(rt.current, rt.time);
}

// Gives a default info when no cross-fade is running.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    Runtime& rt = EnsureRuntime();
    if (layer != 0) {
        Warn("layer:" + std::to_string(layer),
             "there is no layer " + std::to_string(layer) + " (only layer 0)");
        return {};
    }
    return rt.next >= 0 ? InfoOf(rt.next, rt.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    Runtime& rt = EnsureRuntime();
    return layer == 0 && rt.next >= 0;
}

bool Animator::HasState(int layer, int stateHash) const {
    Runtime& rt = EnsureRuntime();
    return layer == 0 && rt.ctrl && rt.ctrl->FindState(stateHash) >= 0;
}

// Records an enter or exit for DispatchEvents to send later. States without behaviours are
// skipped, which keeps the queue empty in the plain case. The info is captured now, because by the
// time the callback runs the animator may be in another state.
void Animator::QueueEvent(int state, bool enter, float normalizedTime) const {
    Runtime& rt = *rt_;
    if (state < 0 || rt.behaviours[state].empty()) return;
    float len = rt.ctrl->StateLength(state);
    rt.events.push_back({state, enter, InfoOf(state, normalizedTime * len)});
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

// Switches to a state at once, without a cross-fade, and sends the callbacks before returning.
// Without a given time, playing the current state again leaves it running; with one, it jumps
// there.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    Runtime& rt = EnsureRuntime();
    if (!rt.ctrl) {
        Warn("nocontroller.play", "no controller; Play is ignored");
        return;
    }
    // Negative layers pass and mean layer 0.
    if (layer > 0) {
        Warn("layer:" + std::to_string(layer),
             "there is no layer " + std::to_string(layer) + " (only layer 0)");
        return;
    }
    int target = rt.ctrl->FindState(stateHash);
    if (target < 0) {
        Warn("play:" + std::to_string(stateHash), "the controller \"" + rt.ctrl->name() +
                                                      "\" has no state with hash " +
                                                      std::to_string(stateHash) + "; Play is ignored");
        return;
    }
    // NaN or infinity stands for "no time given". A finite time is in state lengths: 0.5 on a
    // state of 2 seconds starts it at 1 second.
    const bool timeGiven = std::isfinite(normalizedTime);
    const float len = rt.ctrl->StateLength(target);
    // Worked out before current and next are changed below, as it asks whether this call leaves
    // any state.
    const bool switches = target != rt.current || rt.next >= 0;
    auto normOf = [&](int s, float t) { return t / rt.ctrl->StateLength(s); };
    if (rt.next >= 0) {
        // Ends the cross-fade: whichever of its two states is not chosen is left.
        if (target == rt.current) {
            QueueEvent(rt.next, false, normOf(rt.next, rt.nextTime));
        } else if (target == rt.next) {
            // The target was entered when the cross-fade began, so it gets no second enter event
            // and keeps the time it has already run.
            QueueEvent(rt.current, false, normOf(rt.current, rt.time));
            rt.current = rt.next;
            rt.time = rt.nextTime;
        } else {
            // During a cross-fade both states have been entered, so going to a third one owes an
            // exit to each.
            QueueEvent(rt.current, false, normOf(rt.current, rt.time));
            QueueEvent(rt.next, false, normOf(rt.next, rt.nextTime));
            rt.current = target;
            rt.time = 0;
            QueueEvent(target, true, 0);
        }
        rt.next = -1;
        rt.fresh = true;
    } else if (target != rt.current) {
        QueueEvent(rt.current, false, normOf(rt.current, rt.time));
        rt.current = target;
        rt.time = 0;
        rt.fresh = true;
        QueueEvent(target, true, 0);
    }
    if (timeGiven) {
        rt.time = normalizedTime * len;
        rt.fresh = true;
    }
    // A switch without a cross-fade: what only the left state moved goes back to rest.
    if (switches) WriteRest(rt.current);
    DispatchEvents();
}

// Returns parameters, state, time and the animated parts to where they began. Exits are queued for
// states being left, and an enter only if the start state was not already current; resetting in
// the start state with no cross-fade sends nothing.
void Animator::ResetToStart() {
    Runtime& rt = EnsureRuntime();
    if (!rt.ctrl || rt.current < 0) return;
    const RuntimeAnimatorController& c = *rt.ctrl;
    for (size_t p = 0; p < c.parameters().size(); ++p) {
        rt.floats[p] = c.parameters()[p].defaultFloat;
        rt.bools[p] = c.parameters()[p].defaultBool ? 1 : 0;
    }
    const int start = c.defaultState();
    if (rt.next >= 0) QueueEvent(rt.next, false, rt.nextTime / c.StateLength(rt.next));
    if (rt.current != start) {
        QueueEvent(rt.current, false, rt.time / c.StateLength(rt.current));
        QueueEvent(start, true, 0);
    }
    rt.current = start;
    rt.time = 0;
    rt.fresh = true;
    rt.next = -1;
    rt.nextTime = rt.fadeElapsed = rt.fadeDuration = 0;
    // With -1 no clip is excepted, so all animated channels go back to rest.
    WriteRest(-1);
    DispatchEvents();
}

// ============================================================================
// STEPPING
// ============================================================================

void Animator::Evaluate(float deltaSeconds) {
    Runtime& rt = EnsureRuntime();
    if (!rt.ctrl || rt.current < 0) {
        DispatchEvents();
        return;
    }
    if (!rt.bound) Bind();
    // The animator's speed scales the whole clock, cross-fades included; each state's own speed is
    // applied on top in Step. At speed 0 the step is skipped but the pose is still written, so it
    // holds against other changes.
    const float clock = deltaSeconds * speed;
    if (clock != 0 && std::isfinite(clock)) Step(clock);
    ApplyPose();
    DispatchEvents();
}

namespace {
float StateSpeed(const RuntimeAnimatorController& c, const std::vector<float>& floats, int state) {
    const auto& s = c.states()[state];
    return s.speed * (s.speedParameter >= 0 ? floats[s.speedParameter] : 1.0f);
}

// Whether a transition's exit time falls in this step. On a looping state an
// exit time below 1 comes round once a loop; otherwise it holds from that
// point on. Only forward playback reaches an exit time.
bool ExitTimeReached(const RuntimeAnimatorController::Transition& t, bool loop, float prev, float now,
                     bool fresh) {
    if (!t.hasExitTime) return true;
    if (now < prev) return false;
    if (loop && t.exitTime < 1.0f) {
        float k = std::floor(now - t.exitTime);
        if (k < 0) return false;
        float at = k + t.exitTime;
        // The crossing must lie after prev, so that a step ending exactly on it does not count it
        // twice. A freshly entered state also accepts equality; otherwise an exit time of 0 would
        // be missed on the first pass, where prev is 0.
        return at > prev || (fresh && at >= prev);
    }
    // Time is not wrapped, so on a looping state an exit time of 2.5 means after two and a half
    // loops.
    return now >= t.exitTime;
}
}  // namespace

// All conditions must hold, and an empty list holds. Greater and Less are strict: a value equal to
// the threshold passes neither.
bool Animator::ConditionsHold(const RuntimeAnimatorController::Transition& t) const {
    const Runtime& rt = *rt_;
    for (const auto& cond : t.conditions) {
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                if (!rt.bools[cond.parameter]) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (rt.bools[cond.parameter]) return false;
                break;
            case AnimatorConditionMode::Greater:
                if (!(rt.floats[cond.parameter] > cond.threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(rt.floats[cond.parameter] < cond.threshold)) return false;
                break;
        }
    }
    return true;
}

// Advances time and starts at most one transition. While a cross-fade runs, both states advance
// and no transition is tested, so a fade is not interrupted from here; Play and ResetToStart can
// still end it.
void Animator::Step(float clock) {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    const float len = c.StateLength(rt.current);
    const float prev = rt.time / len;
    rt.time += clock * StateSpeed(c, rt.floats, rt.current);
    const float now = rt.time / len;

    if (rt.next >= 0) {
        rt.nextTime += clock * StateSpeed(c, rt.floats, rt.next);
        // The absolute value lets a cross-fade finish when the animator plays backwards.
        rt.fadeElapsed += std::fabs(clock);
        if (rt.fadeElapsed >= rt.fadeDuration) {
            // The exit is sent at the end of the fade, while the enter was sent at its start in
            // StartTransition.
            QueueEvent(rt.current, false, now);
            rt.current = rt.next;
            // The new state keeps the time it ran during the fade, so its clip goes on without a
            // jump.
            rt.time = rt.nextTime;
            rt.next = -1;
            rt.fresh = false;
        }
        return;
    }

    const bool loop = c.states()[rt.current].loop;
    const bool fresh = rt.fresh;
    // Cleared before transitions are tried, because a transition without duration sets it again
    // for the state it enters.
    rt.fresh = false;
    auto tryTransition = [&](int index, bool fromAny) {
        const auto& t = c.transitions()[index];
        // Without this, an any-state transition whose conditions stay true would restart its own
        // target again and again.
        if (fromAny && t.to == rt.current && !t.canTransitionToSelf) return false;
        if (!ExitTimeReached(t, loop, prev, now, fresh) || !ConditionsHold(t)) return false;
        StartTransition(index);
        return true;
    };
    // Any-state transitions come before the state's own, and within each list the first that
    // passes wins. The order in the controller is therefore their priority.
    for (int index : c.anyStateTransitions())
        if (tryTransition(index, true)) return;
    for (int index : c.states()[rt.current].transitions)
        if (tryTransition(index, false)) return;
}

// Carries out a transition that Step has found ready: a direct switch if it has no duration, else
// the start of a cross-fade.
void Animator::StartTransition(int index) {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    const auto& t = c.transitions()[index];
    // The triggers this transition tested are used up by it.
    for (const auto& cond : t.conditions)
        if (c.parameters()[cond.parameter].type == AnimatorControllerParameterType::Trigger)
            rt.bools[cond.parameter] = 0;
    const float now = rt.time / c.StateLength(rt.current);
    if (t.duration <= 0) {
        QueueEvent(rt.current, false, now);
        rt.current = t.to;
        rt.time = 0;
        rt.fresh = true;
        QueueEvent(rt.current, true, 0);
        return;
    }
    // The pose the cross-fade starts from, for parts only one of the two clips animates.
    for (size_t i = 0; i < c.targets().size(); ++i)
        ReadTarget(i, &rt.snapshot[i * 4]);
    rt.next = t.to;
    rt.nextTime = 0;
    rt.fadeElapsed = 0;
    rt.fadeDuration = t.duration;
    QueueEvent(rt.next, true, 0);
}

// ============================================================================
// POSE
// ============================================================================

void Animator::Bind() {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    for (size_t i = 0; i < c.targets().size(); ++i) {
        const auto& target = c.targets()[i];
        Runtime::Binding& b = rt.bindings[i];
        b.transform.reset();
        b.renderer.reset();
        Transform* tr = target.path.empty() ? &transform() : transform().Find(target.path);
        if (!tr) {
            Warn("bind:" + target.path, "the controller \"" + c.name() + "\" animates \"" + target.path +
                                            "\", which is not a child of this object");
            continue;
        }
        b.transform = Ref<Transform>(tr);
        if (target.kind == RuntimeAnimatorController::TargetKind::MaterialColor) {
            Renderer* r = tr->gameObject().GetComponent<Renderer>();
            if (!r)
                Warn("bindrenderer:" + target.path,
                     "the controller \"" + c.name() + "\" animates a material colour of \"" +
                         (target.path.empty() ? gameObject().name() : target.path) +
                         "\", which has no renderer");
            b.renderer = Ref<Renderer>(r);
        }
        // Taken once per target and not again on later binds, when clips may already have moved
        // the part. A target that was missing so far gets its turn when it is found.
        if (!rt.restTaken[i]) {
            ReadTarget(i, &rt.rest[i * 4]);
            rt.restTaken[i] = 1;
        }
    }
    rt.bound = true;
}

// Reads the four channel values of target i into out, which must have room for 4 floats. If the
// part's transform is missing, out is left as it was.
void Animator::ReadTarget(size_t i, float* out) const {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    Runtime::Binding& b = rt.bindings[i];
    const auto& target = c.targets()[i];
    if (target.kind == RuntimeAnimatorController::TargetKind::MaterialColor) {
        Renderer* r = b.renderer.get();
        Color col = Color::white();
        if (r && target.slot < static_cast<int>(r->sharedMaterials.size()) && r->sharedMaterials[target.slot])
            col = r->sharedMaterials[target.slot]->GetColor(target.property);
        const float channels[4] = {col.r, col.g, col.b, col.a};
        std::copy(channels, channels + 4, out);
        return;
    }
    Transform* tr = b.transform.get();
    if (!tr) return;
    Vector3 v;
    switch (target.kind) {
        case RuntimeAnimatorController::TargetKind::LocalPosition:
            v = tr->localPosition();
            break;
        case RuntimeAnimatorController::TargetKind::LocalScale:
            v = tr->localScale();
            break;
        default:
            // While the rotation is still the one WriteTarget set, its Euler angles are returned
            // as written. Many Euler triples describe one rotation, and a different triple in the
            // snapshot would make the fade swing.
            v = (b.wroteRotation && tr->localRotation() == b.written) ? b.euler : tr->localEulerAngles();
            break;
    }
    const float xyz[4] = {v.x, v.y, v.z, 0};
    std::copy(xyz, xyz + 4, out);
}

// Puts animated channels back to their rest values, except those the given state's clip drives; -1
// excepts none. Binding first makes sure the rest has been taken, for instance when Play comes
// before the first Evaluate.
void Animator::WriteRest(int state) {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    if (!rt.bound) Bind();
    const int clip = state >= 0 ? c.states()[state].clip : -1;
    for (size_t i = 0; i < c.targets().size(); ++i) {
        const std::uint8_t kept = clip >= 0 ? rt.clipMask[clip][i] : 0;
        // If the clips animate x, y and z (7) and the kept clip drives x and y (3), then 7 & ~3 =
        // 4, so only z goes back.
        const auto m = static_cast<std::uint8_t>(rt.animated[i] & ~kept);
        if (m && rt.restTaken[i]) WriteTarget(i, m, &rt.rest[i * 4]);
    }
}

namespace {
// Writes the clip's values at the given time into values and marks the channels it set in mask.
// The mask must be cleared by the caller; unmarked slots in values may hold leftovers from an
// earlier frame.
void SampleClip(const RuntimeAnimatorController::Clip& clip, bool loop, float time,
                std::vector<float>& values, std::vector<std::uint8_t>& mask) {
    float t = 0;
    // A clip with practically no length is sampled at 0, since wrapping by a zero length has no
    // meaning. Otherwise a looping state wraps its time and others hold the first or last moment.
    if (clip.length > 1e-6f)
        t = loop ? Mathf::Repeat(time, clip.length) : Mathf::Clamp(time, 0.0f, clip.length);
    for (const auto& curve : clip.curves) {
        const size_t keys = curve.times.size();
        const int n = curve.componentCount;
        float* out = &values[curve.target * 4 + curve.firstComponent];
        // Index of the first key later than t. With keys at 0, 1 and 2 and t = 1.5, hi is 2, lo is
        // 1 and u is 0.5; at exactly t = 1, hi is also 2 and u is 0, which gives key 1 itself.
        size_t hi = std::upper_bound(curve.times.begin(), curve.times.end(), t) - curve.times.begin();
        // Before the first key its value is held, and from the last key on that one is held. Step
        // curves hold the latest key reached.
        if (hi == 0 || hi >= keys || curve.interpolation == CurveInterpolation::Step) {
            size_t k = hi == 0 ? 0 : hi - 1;
            for (int i = 0; i < n; ++i)
                out[i] = curve.values[k * n + i];
        } else {
            size_t lo = hi - 1;
            float span = curve.times[hi] - curve.times[lo];
            float u = span > 0 ? (t - curve.times[lo]) / span : 0.0f;
            for (int i = 0; i < n; ++i)
                out[i] = curve.values[lo * n + i] + (curve.values[hi * n + i] - curve.values[lo * n + i]) * u;
        }
        for (int i = 0; i < n; ++i)
            mask[curve.target] |= static_cast<std::uint8_t>(1u << (curve.firstComponent + i));
    }
}
}  // namespace

// Samples the current clip, and during a cross-fade the next one too, and writes the channels that
// either drives. Channels neither clip drives are not written, so other code may move them.
void Animator::ApplyPose() {
    Runtime& rt = *rt_;
    const RuntimeAnimatorController& c = *rt.ctrl;
    const size_t n = c.targets().size();
    if (n == 0) return;
    std::fill(rt.maskA.begin(), rt.maskA.end(), 0);
    std::fill(rt.maskB.begin(), rt.maskB.end(), 0);
    const auto& sa = c.states()[rt.current];
    if (sa.clip >= 0) SampleClip(c.clips()[sa.clip], sa.loop, rt.time, rt.valA, rt.maskA);
    const bool fading = rt.next >= 0 && rt.fadeDuration > 0;
    float w = 0;
    if (fading) {
        const auto& sb = c.states()[rt.next];
        if (sb.clip >= 0) SampleClip(c.clips()[sb.clip], sb.loop, rt.nextTime, rt.valB, rt.maskB);
        w = Mathf::Clamp01(rt.fadeElapsed / rt.fadeDuration);
    }
    for (size_t i = 0; i < n; ++i) {
        const std::uint8_t m = rt.maskA[i] | rt.maskB[i];
        if (!m) continue;
        float v[4] = {0, 0, 0, 0};  // only the channels in the mask are read
        for (int k = 0; k < 4; ++k) {
            if (!(m & (1u << k))) continue;
            // A channel one clip does not drive takes its value from the snapshot, so it blends
            // from or towards where the part stood when the fade began. Outside a fade maskB is
            // empty, so this is the sampled value.
            float a = (rt.maskA[i] & (1u << k)) ? rt.valA[i * 4 + k] : rt.snapshot[i * 4 + k];
            if (!fading) {
                v[k] = a;
                continue;
            }
            float b = (rt.maskB[i] & (1u << k)) ? rt.valB[i * 4 + k] : rt.snapshot[i * 4 + k];
            // With a = 2, b = 6 and a quarter of the fade done, this gives 2 + 4 * 0.25 = 3.
            v[k] = a + (b - a) * w;
        }
        WriteTarget(i, m, v);
    }
}

// Writes the channels set in m from v to target i and keeps the others as they are. An equal value
// is not set again, which spares the setters' work for parts that hold still.
void Animator::WriteTarget(size_t i, std::uint8_t m, const float* v) {
    Runtime& rt = *rt_;
    const auto& target = rt.ctrl->targets()[i];
    Runtime::Binding& b = rt.bindings[i];
    if (target.kind == RuntimeAnimatorController::TargetKind::MaterialColor) {
        Renderer* r = b.renderer.get();
        if (!r) return;
        const auto& ms = r->materials();
        if (target.slot >= static_cast<int>(ms.size()) || !ms[target.slot]) {
            Warn("slot:" + target.path + ":" + std::to_string(target.slot),
                 "the renderer of \"" + (target.path.empty() ? gameObject().name() : target.path) +
                     "\" has no material in slot " + std::to_string(target.slot));
            return;
        }
        Material& mat = *ms[target.slot];
        Color col = mat.GetColor(target.property);
        float ch[4] = {col.r, col.g, col.b, col.a};
        for (int k = 0; k < 4; ++k)
            if (m & (1u << k)) ch[k] = v[k];
        Color out{ch[0], ch[1], ch[2], ch[3]};
        // A property the material lacks is set even if the colour equals what GetColor returned,
        // so that the material really holds it afterwards.
        if (!(out == col) || !mat.HasColor(target.property)) mat.SetColor(target.property, out);
        return;
    }
    Transform* tr = b.transform.get();
    if (!tr) return;
    switch (target.kind) {
        case RuntimeAnimatorController::TargetKind::LocalPosition: {
            Vector3 p = tr->localPosition(), q = p;
            for (int k = 0; k < 3; ++k)
                if (m & (1u << k)) q[k] = v[k];
            if (!(q == p)) tr->SetLocalPosition(q);
            break;
        }
        case RuntimeAnimatorController::TargetKind::LocalScale: {
            Vector3 sc = tr->localScale(), q = sc;
            for (int k = 0; k < 3; ++k)
                if (m & (1u << k)) q[k] = v[k];
            if (!(q == sc)) tr->SetLocalScale(q);
            break;
        }
        case RuntimeAnimatorController::TargetKind::LocalEulerAngles: {
            Quaternion current = tr->localRotation();
            // The channels missing from m must come from the remembered angles. A clip turning
            // only y past 90 degrees could otherwise get x and z flipped by 180 from a fresh
            // decomposition.
            Vector3 e = (b.wroteRotation && current == b.written) ? b.euler : tr->localEulerAngles();
            for (int k = 0; k < 3; ++k)
                if (m & (1u << k)) e[k] = v[k];
            Quaternion q = Quaternion::Euler(e);
            if (!(q == current)) tr->SetLocalRotation(q);
            b.euler = e;
            // Read back rather than copied from q, so that the exact comparison still holds if the
            // transform stores the rotation in a slightly different form.
            b.written = tr->localRotation();
            b.wroteRotation = true;
            break;
        }
        case RuntimeAnimatorController::TargetKind::MaterialColor:
            break;
    }
}

// ============================================================================
// BEHAVIOUR EVENTS
// ============================================================================

void Animator::DispatchEvents() {
    Runtime& rt = *rt_;
    // Callbacks may call Play or set parameters; what they queue is sent by the
    // loop already running.
    if (rt.dispatching || rt.events.empty()) return;
    rt.dispatching = true;
    // Kept in a local, so it can still be asked after a callback has destroyed the animator and
    // its runtime.
    std::shared_ptr<LifeToken> life = token();
    int sent = 0;
    while (!rt.events.empty()) {
        // Counts events, not callbacks. Two states that call Play on each other when entered would
        // refill the queue without end; after 256 events the rest are dropped.
        if (++sent > 256) {
            Warn("eventloop", "state behaviours keep switching states; the remaining callbacks are dropped");
            rt.events.clear();
            break;
        }
        // Taken off the queue before the callbacks, since they may append events and move the
        // vector's storage.
        Runtime::Event e = std::move(rt.events.front());
        rt.events.erase(rt.events.begin());
        // The reference stays valid through the callbacks because EnsureRuntime does not rebuild
        // while dispatching is set.
        auto& list = rt.behaviours[e.state];
        for (size_t i = 0; i < list.size(); ++i) {
            StateMachineBehaviour* b = list[i].get();
            if (e.enter)
                b->OnStateEnter(*this, e.info);
            else
                b->OnStateExit(*this, e.info);
            if (!life->alive) return;  // destroyed at once from the callback: touch nothing
        }
    }
    rt.dispatching = false;
}

// ============================================================================
// ANIMATOR SYSTEM
// ============================================================================

AnimatorSystem& AnimatorSystem::Get() {
    return Engine::Current().System<AnimatorSystem>();
}

// Adding an animator twice has no effect, so it is not stepped twice a frame.
void AnimatorSystem::Add(Animator* a) {
    for (Animator* x : animators_)
        if (x == a) return;
    animators_.push_back(a);
}

// Leaves a null in the slot instead of closing the gap, since OnAfterUpdate may be walking the
// list by index. Outside a pass the nulls are erased right away; during one, holes_ tells the pass
// to erase them at its end. An animator not in the list is ignored.
void AnimatorSystem::Remove(Animator* a) {
    for (auto& x : animators_)
        if (x == a) {
            x = nullptr;
            ++holes_;
        }
    if (!running_ && holes_) {
        std::erase(animators_, nullptr);
        holes_ = 0;
    }
}

// Drops a destroyed animator even if it was not disabled first, so the list does not keep a
// dangling pointer.
void AnimatorSystem::OnComponentDestroyed(Component* c) {
    if (auto* a = dynamic_cast<Animator*>(c)) Remove(a);
}

size_t AnimatorSystem::animatorCount() const {
    size_t n = 0;
    for (Animator* a : animators_)
        if (a) ++n;
    return n;
}

// Steps the listed animators in the order they were added. It walks by index because a callback
// may add animators and make the vector reallocate.
void AnimatorSystem::OnAfterUpdate() {
    const float dt = Time::deltaTime();
    running_ = true;
    // Animators enabled by a callback during this pass start next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        // The slot is checked on each turn because an earlier animator's callback may have removed
        // this one. After Evaluate the pointer is not used again, as the animator may have
        // destroyed itself.
        if (a && a->isActiveAndEnabled()) a->Evaluate(dt);
    }
    running_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = 0;
    }
}

}  // namespace engine
