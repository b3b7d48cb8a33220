// Tweens: values animated over a duration with an easing curve, advanced by the engine once per frame.
//
// A tween takes one value (a transform's world or local position or its scale, or any float, Vector2,
// Vector3 or Color reached through a getter and a setter) from where it stands when the tween starts to
// a target value. It runs on game time unless SetUpdate(true) puts it on real time, where it plays on
// while the time scale is 0. A tween whose target is destroyed stops silently; callbacks may start and
// kill tweens freely.
//
//   Tween::Move(transform, target, 0.5f).OnComplete([this] { Land(); });
//   Tween::Scale(panel, 1.0f, 0.2f).SetEase(Ease::OutExpo).SetUpdate(true);
//   Tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.2f).SetTarget(g);
//   Sequence::Create().SetTarget(this).Append(fadeIn).AppendInterval(0.8f).Append(fadeOut);
//   Tween::Kill(&transform);  Tween::IsTweening(&transform);
//
// Timing rules:
// - A tween advances in every frame after the one it was created in, by Time::deltaTime() (game time)
//   or Time::unscaledDeltaTime() (real time), so its duration counts from the moment it was made.
// - It reads its start value when it first advances past its delay, not when it is created.
// - It ends at exactly its target value, then calls OnComplete. The default easing is Ease::OutQuad.
// - A target is an identity (any pointer) plus, for engine objects, their liveness: Kill(target) and
//   IsTweening(target) find every tween and sequence with that target, including tweens inside a
//   sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace engine {

// Easing curves: each maps 0 to 0 and 1 to 1. The Back curves overshoot.
ENGINE_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine,
            InOutSine, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack)

// The eased value of t in [0, 1] (t outside is clamped).
float Evaluate(Ease ease, float t);

// How a looping tween starts its next round: from the start again, or backwards.
enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore;
struct SequenceCore;
}  // namespace detail

// ============================================================================
// HANDLES
// ============================================================================

// A weak handle to a tween or sequence: every call on a handle whose tween has finished or been
// killed does nothing (and IsActive answers false). Setters return the handle for chaining.
template <class Self>
class TweenHandle {
public:
    // Seconds to wait before starting; 0 by default.
    Self& SetDelay(float seconds);
    // true: real time (ignores the time scale); false (the default): game time.
    Self& SetUpdate(bool realTime);
    // Called once, after the end value has been applied.
    Self& OnComplete(std::function<void()> fn);
    // Called after every advance that changed the value.
    Self& OnUpdate(std::function<void()> fn);
    // The identity Kill and IsTweening find it by; an engine object also stops the tween when destroyed.
    Self& SetTarget(const Object* target);
    // Any identity, with an optional liveness token that stops the tween once cleared.
    Self& SetTarget(const void* id, std::shared_ptr<LifeToken> liveness = nullptr);

    // Stops it; with complete, first jumps to the end value and runs OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    // Not yet finished, not killed, target alive (also true while waiting out the delay).
    bool IsActive() const;
    // Whether it has read its start value and begun to move.
    bool IsStarted() const;
    // Delay plus every loop, in seconds (infinite loops: a very large number).
    float Duration() const;

protected:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(core) {}
    Self& self() { return static_cast<Self&>(*this); }
    std::shared_ptr<detail::TweenCore> lock() const { return core_.lock(); }
    std::weak_ptr<detail::TweenCore> core_;
    friend class Sequence;
};

// A single tween.
class Tweener : public TweenHandle<Tweener> {
public:
    Tweener() = default;
    // Ease::OutQuad by default.
    Tweener& SetEase(Ease ease);
    // Number of rounds, -1 for endless; 1 by default. An endless tween never completes by itself.
    Tweener& SetLoops(int loops, LoopType type = LoopType::Restart);

private:
    friend class Tween;
    explicit Tweener(std::shared_ptr<detail::TweenCore> core) : TweenHandle(std::move(core)) {}
};

// A timeline of tweens, waits and callbacks played as one. Children read their start values when the
// timeline reaches them, so a fade in followed by a fade out works as written. A sequence runs
// linearly; each child keeps its own easing, but its SetUpdate is the sequence's. Children are added
// before the sequence starts (the next frame); later additions are refused with a log line.
class Sequence : public TweenHandle<Sequence> {
public:
    Sequence() = default;
    // An empty sequence, started with the next frame.
    static Sequence Create();
    // Places the tween (or sequence) at the end of the timeline.
    Sequence& Append(const Tweener& t);
    Sequence& Append(const Sequence& s);
    // Places the tween at the start of the last appended or joined item.
    Sequence& Join(const Tweener& t);
    // Places the tween at `atSeconds` from the start of the sequence.
    Sequence& Insert(float atSeconds, const Tweener& t);
    // Adds a wait at the end of the timeline.
    Sequence& AppendInterval(float seconds);
    // Calls fn when the timeline reaches its current end.
    Sequence& AppendCallback(std::function<void()> fn);

private:
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : TweenHandle(std::move(core)) {}
    detail::SequenceCore* seq() const;
    bool Add(const std::shared_ptr<detail::TweenCore>& child, float at, bool join);
};

// ============================================================================
// FACTORIES AND QUERIES
// ============================================================================

// Makes tweens on the current engine's tween system and answers questions about targets.
class Tween {
public:
    // World position; the target is the transform.
    static Tweener Move(Transform& transform, Vector3 to, float duration);
    // Local position; the target is the transform.
    static Tweener MoveLocal(Transform& transform, Vector3 to, float duration);
    // Local scale; the target is the transform.
    static Tweener Scale(Transform& transform, Vector3 to, float duration);
    static Tweener Scale(Transform& transform, float to, float duration) {
        return Scale(transform, Vector3(to, to, to), duration);
    }
    // Any value through a getter (read once, at the start) and a setter; no target until SetTarget.
    static Tweener To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration);
    static Tweener To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                      float duration);
    static Tweener To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                      float duration);
    static Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                      float duration);
    // A float from `from` to `to` handed to `setter`; no target until SetTarget.
    static Tweener Float(float from, float to, float duration, std::function<void(float)> setter);

    // Stops every tween and sequence with this target (and such tweens inside sequences); with
    // complete, each first jumps to its end and runs its callbacks. Returns how many were stopped.
    // A null target matches nothing.
    static int Kill(const void* target, bool complete = false);
    // Whether an active tween or sequence (or a child of one) has this target.
    static bool IsTweening(const void* target);
    // Stops every tween; returns how many were stopped.
    static int KillAll(bool complete = false);
    // Active top-level tweens and sequences (for tests).
    static int ActiveCount();
};

// The engine system that advances tweens after Update, routines and delayed calls. Reached through
// `Engine::System<TweenSystem>()`; the Tween functions above use the current engine's.
class TweenSystem final : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    void OnAfterUpdate() override;

    void Add(std::shared_ptr<detail::TweenCore> tween);
    int Kill(const void* target, bool complete);
    bool IsTweening(const void* target) const;
    int KillAll(bool complete);
    int ActiveCount() const;

private:
    void Prune();
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

// ============================================================================
// INTERNALS (the handle templates need them; nothing here is promised)
// ============================================================================

namespace detail {

struct TweenCore {
    virtual ~TweenCore();

    const void* target = nullptr;
    std::shared_ptr<LifeToken> liveness;  // when set, the tween ends silently once it is cleared
    float delay = 0;
    float duration = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    Ease ease = Ease::OutQuad;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    std::uint64_t createdFrame = 0;
    double elapsed = 0;     // top-level only: time since creation, delay included
    bool started = false;   // start value read
    bool finished = false;  // completed or killed
    bool nested = false;    // owned by a sequence, no longer advanced by the system

    bool TargetAlive() const { return !liveness || liveness->alive; }
    bool Active() const { return !finished && TargetAlive(); }
    bool Matches(const void* id) const { return id && target == id && TargetAlive(); }
    virtual double Length() const;

    // Moves to `time` seconds after this tween's own start (delay included), applying values and
    // running callbacks. Safe against callbacks that kill it or anything else.
    virtual void Goto(double time);
    // Jumps to the end (running callbacks) or just stops.
    virtual void Kill(bool complete);
    virtual bool IsSequence() const { return false; }
    // Kills children with this target; returns how many.
    virtual int KillChildren(const void* id, bool complete) {
        (void)id;
        (void)complete;
        return 0;
    }
    virtual bool HasActiveChild(const void* id) const {
        (void)id;
        return false;
    }
    // Kills this tween when it has the target, else its children that have it; returns how many.
    int KillTarget(const void* id, bool complete) {
        if (!Matches(id)) return KillChildren(id, complete);
        Kill(complete);
        return 1;
    }

protected:
    // Reads the start value.
    virtual void Capture() {}
    // Applies the eased fraction (0 = start, 1 = end; may overshoot for Back curves).
    virtual void Apply(float eased) { (void)eased; }
    void Finish();
};

}  // namespace detail

// ---- Handle templates. ----

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
    if (auto c = lock()) c->delay = seconds > 0 ? seconds : 0;
    return self();
}
template <class Self>
Self& TweenHandle<Self>::SetUpdate(bool realTime) {
    if (auto c = lock()) c->realTime = realTime;
    return self();
}
template <class Self>
Self& TweenHandle<Self>::OnComplete(std::function<void()> fn) {
    if (auto c = lock()) c->onComplete = std::move(fn);
    return self();
}
template <class Self>
Self& TweenHandle<Self>::OnUpdate(std::function<void()> fn) {
    if (auto c = lock()) c->onUpdate = std::move(fn);
    return self();
}
template <class Self>
Self& TweenHandle<Self>::SetTarget(const Object* target) {
    if (auto c = lock()) {
        c->target = target;
        c->liveness = target ? target->token() : nullptr;
    }
    return self();
}
template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* id, std::shared_ptr<LifeToken> liveness) {
    if (auto c = lock()) {
        c->target = id;
        c->liveness = std::move(liveness);
    }
    return self();
}
template <class Self>
void TweenHandle<Self>::Kill(bool complete) {
    if (auto c = lock()) c->Kill(complete);
}
template <class Self>
bool TweenHandle<Self>::IsActive() const {
    auto c = lock();
    return c && c->Active();
}
template <class Self>
bool TweenHandle<Self>::IsStarted() const {
    auto c = lock();
    return c && c->started;
}
template <class Self>
float TweenHandle<Self>::Duration() const {
    auto c = lock();
    return c ? static_cast<float>(c->Length()) : 0.0f;
}

}  // namespace engine
