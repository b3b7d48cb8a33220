// Tweens, sequences and the system that advances them.
//
// Sections: easing | tween core | sequences | value tweens and factories | system.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame deltas are floats summed in a double; a tween that is within this of its end has ended, so
// twelve frames of 1/60 s finish a 0.2 s tween on the twelfth frame, not the thirteenth.
constexpr double kEndSlack = 1e-6;
// Stands in for an infinite length in timeline sums. It is a finite double, so adding to it and
// capping with std::min still give an ordinary number, and a capped cursor equals it exactly.
constexpr double kEndless = 1e30;
}  // namespace

// ============================================================================
// EASING
// ============================================================================

float Evaluate(Ease ease, float t) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this return too.
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    // Both ends are cut off before the switch because some curves miss them: the OutExpo formula
    // gives about 0.999 at t = 1, and InExpo gives about 0.001 at t = 0.
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    constexpr float halfPi = Mathf::PI * 0.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The second half is the first half mirrored. At t = 0.75 the base is 0.5, so the
            // result is 1 - 0.25 * 0.5 = 0.875, and at t = 0.5 both branches meet at 0.5.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
        case Ease::InSine:
            return 1.0f - std::cos(t * halfPi);
        case Ease::OutSine:
            return std::sin(t * halfPi);
        case Ease::InOutSine:
            return -(std::cos(Mathf::PI * t) - 1.0f) * 0.5f;
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
        // The back curves leave the 0..1 range on purpose: InBack at t = 0.5 is about -0.088 and
        // OutBack there about 1.088. Whatever consumes the result must not clamp it.
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) * 0.5f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) *
                             0.5f;
    }
    // Reached when ease holds a value with no case above; the tween then runs linearly.
    return t;
}

// ============================================================================
// TWEEN CORE
// ============================================================================

namespace detail {

TweenCore::~TweenCore() = default;

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5 s. A sequence
// uses this to place whatever follows.
double TweenCore::Length() const {
    if (loops < 0) return kEndless;
    return static_cast<double>(delay) + static_cast<double>(duration) * loops;
}

// Takes the absolute time since the tween began, delay included, not a step. The value depends on
// that time alone, so a long frame lands in the right place without replaying the skipped part.
void TweenCore::Goto(double time) {
    if (finished) return;
    // A tween whose target is gone ends silently: no value is written and neither callback runs.
    if (!TargetAlive()) {
        finished = true;
        return;
    }
    // Returning before the capture below means the start value is read when the delay is over, not
    // when the tween was made.
    if (time + kEndSlack < delay) return;
    // The slack above can let a time slightly short of the delay through, which would otherwise
    // give a negative position.
    double local = std::max(0.0, time - delay);
    // The start value is captured once, on the first Goto past the delay. In a sequence this lets
    // a tween pick up from where the one before it left the value.
    if (!started) {
        started = true;
        Capture();
    }
    // -1 means no end. An endless tween with no duration counts as one round, since it has no time
    // to loop over.
    const int rounds = (loops < 0 && duration > 0) ? -1 : std::max(loops, 1);
    // The zero-duration test comes first and also protects the division below. For finite loops
    // the slack is applied to the total, so the last round ends here and not as the start of one
    // more.
    if (duration <= 0 || (rounds > 0 && local + kEndSlack >= static_cast<double>(duration) * rounds)) {
        Finish();
        return;
    }
    // Splits the time into a round number and a fraction. With duration 2 and local 3.5, pos is
    // 1.75, round is 1 and frac is 0.75; a yoyo runs odd rounds backwards, so frac becomes 0.25.
    // The flip comes before easing, so the way back retraces the way out.
    double pos = local / duration;
    double round = std::floor(pos);
    float frac = static_cast<float>(pos - round);
    if (loopType == LoopType::Yoyo && static_cast<long long>(round) % 2 == 1) frac = 1.0f - frac;
    Apply(Evaluate(ease, frac));
    if (onUpdate) {
        // Calls a copy, so the running function object survives if the callback replaces or clears
        // onUpdate.
        auto fn = onUpdate;
        fn();
    }
}

// Writes the final value without going through the ease, then runs onUpdate before onComplete. The
// start value must have been captured already, because a yoyo may end on it; Goto and Kill both
// see to that.
void TweenCore::Finish() {
    finished = true;  // first, so callbacks that kill this tween find it done
    // A yoyo with an even number of rounds ends where it began.
    const bool backAtStart = loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0;
    Apply(backAtStart ? 0.0f : 1.0f);
    if (onUpdate) {
        auto fn = onUpdate;
        fn();
    }
    if (onComplete) {
        auto fn = onComplete;
        fn();
    }
}

// Without complete, the value stays where it is and no callback runs. With complete, the tween
// jumps to its end even if its delay has not passed. The finished test makes a second Kill, or one
// from its own callback, do nothing.
void TweenCore::Kill(bool complete) {
    if (finished) return;
    if (!complete || !TargetAlive()) {
        finished = true;
        return;
    }
    // A tween killed before its first frame still needs its start value, since Finish writes it
    // for a yoyo with an even number of loops.
    if (!started) {
        started = true;
        Capture();
    }
    Finish();
}

// ============================================================================
// SEQUENCES
// ============================================================================

struct SequenceCore final : TweenCore {
    // An item holds either a tween or a callback, and a non-null tween decides which. Its time is
    // in seconds from the end of the sequence's own delay.
    struct Item {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  // or
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;
    double cursor = 0;     // end of the timeline
    double lastStart = 0;  // start of the last appended item (for Join)

    bool IsSequence() const override { return true; }

    double Length() const override { return std::min(static_cast<double>(delay) + cursor, kEndless); }

    // Goto stops at the first item that is not due, so the items must be in time order, and Insert
    // can add them out of order. The sort is stable so that items with equal times keep the order
    // they were added in, such as a callback followed by the tween appended after it.
    void Begin() {
        started = true;
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.at < b.at; });
    }

    // A child that was killed or whose target is gone counts as done, so it cannot hold the
    // sequence open.
    bool AllDone() const {
        for (const Item& it : items) {
            if (it.tween && !it.tween->finished && it.tween->TargetAlive()) return false;
            if (!it.tween && !it.fired) return false;
        }
        return true;
    }

    // Drives all due items from one absolute time. If a frame jumps from 0.9 to 2.1 with
    // one-second tweens at 0, 1 and 2, the first two finish in order and the third starts 0.1 s
    // in, capturing its value after the others wrote theirs.
    void Goto(double time) override {
        if (finished) return;
        if (!TargetAlive()) {
            StopChildren();
            finished = true;
            return;
        }
        if (time + kEndSlack < delay) return;
        double local = std::max(0.0, time - delay);
        if (!started) Begin();
        // Items cannot be added once started, so indices stay valid while callbacks run.
        for (size_t i = 0; i < items.size(); ++i) {
            if (finished) return;  // a callback killed the sequence
            Item& it = items[i];
            if (local + kEndSlack < it.at) break;
            if (it.tween) {
                // The child gets time relative to its own start and subtracts its own delay
                // itself: at local 1.5 an item placed at 1 receives 0.5.
                if (!it.tween->finished) it.tween->Goto(local - it.at);
            } else if (!it.fired) {
                // Marked before the call, so a callback that completes this sequence through Kill
                // does not run itself again.
                it.fired = true;
                auto fn = it.callback;
                if (fn) fn();
            }
        }
        // The check inside the loop does not cover a kill by the last item that ran.
        if (finished) return;
        // A trailing interval has no item, so the cursor alone keeps the sequence open through it:
        // a 1 s tween plus a 0.5 s interval completes at 1.5 s. An empty sequence passes both
        // tests on the first Goto past its delay.
        if (local + kEndSlack >= cursor && AllDone()) {
            finished = true;
            if (onUpdate) {
                auto fn = onUpdate;
                fn();
            }
            if (onComplete) {
                auto fn = onComplete;
                fn();
            }
            return;
        }
        if (onUpdate) {
            auto fn = onUpdate;
            fn();
        }
    }

    // Leaves the children's values where they are and runs none of their callbacks. Nested
    // sequences stop their own children in turn, because Kill is virtual.
    void StopChildren() {
        for (Item& it : items)
            if (it.tween) it.tween->Kill(false);
    }

    void Kill(bool complete) override {
        if (finished) return;
        if (!complete || !TargetAlive()) {
            StopChildren();
            finished = true;
            return;
        }
        if (!started) Begin();
        // For a finite timeline this one jump plays everything left, fires the remaining callbacks
        // and normally finishes the sequence, so the loop below has nothing to do. With an endless
        // child there is no end time to jump to, and the loop completes the items one by one.
        if (cursor < kEndless) Goto(delay + cursor);
        // Endless children (and anything a callback left behind) are completed in timeline order.
        for (size_t i = 0; i < items.size() && !finished; ++i) {
            Item& it = items[i];
            if (it.tween) {
                it.tween->Kill(true);
            } else if (!it.fired) {
                it.fired = true;
                auto fn = it.callback;
                if (fn) fn();
            }
        }
        if (finished) return;
        finished = true;
        if (onComplete) {
            auto fn = onComplete;
            fn();
        }
    }

    int KillChildren(const void* id, bool complete) override {
        int n = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            // The copy holds the child while KillTarget runs, and indexing avoids keeping an
            // iterator across any callback that call triggers.
            std::shared_ptr<TweenCore> t = items[i].tween;
            if (t && t->Active()) n += t->KillTarget(id, complete);
        }
        return n;
    }

    // The system skips nested tweens in its own searches, so a sequence answers for its children,
    // at any depth.
    bool HasActiveChild(const void* id) const override {
        for (const Item& it : items)
            if (it.tween && it.tween->Active() && (it.tween->Matches(id) || it.tween->HasActiveChild(id)))
                return true;
        return false;
    }
};

}  // namespace detail

// The sequence is registered at once and needs no start call. The system skips it during the frame
// it was made, which leaves that frame for adding items.
Sequence Sequence::Create() {
    auto core = std::make_shared<detail::SequenceCore>();
    core->ease = Ease::Linear;
    Engine::Current().System<TweenSystem>().Add(core);
    return Sequence(core);
}

// The raw pointer does not keep the core alive, so callers use it immediately and do not store it.
// The cast relies on a Sequence handle referring to a SequenceCore.
detail::SequenceCore* Sequence::seq() const {
    auto c = lock();
    return c ? static_cast<detail::SequenceCore*>(c.get()) : nullptr;
}

// A negative at means the end of the timeline; join ignores at and uses the start of the last
// added tween. Returns false, leaving the timeline unchanged, when the child is refused.
bool Sequence::Add(const std::shared_ptr<detail::TweenCore>& child, float at, bool join) {
    auto core = lock();
    if (!core || core->finished) return false;
    auto* s = static_cast<detail::SequenceCore*>(core.get());
    if (s->started) {
        Debug::LogError(
            "Tween: a sequence that has started cannot take more items; build it in the frame it is made");
        return false;
    }
    if (!child) return false;
    // A tween in two sequences would be driven by two clocks, and a sequence inside itself would
    // recurse without end and own itself.
    if (child.get() == core.get() || child->nested || child->started || child->finished) {
        Debug::LogError("Tween: only a fresh tween that is in no other sequence can be added to a sequence");
        return false;
    }
    // Hands the child over: from here the system skips it and later drops it from its list, and
    // the item below keeps it alive.
    child->nested = true;
    // The length is read once, so delay, duration and loops have to be set before the child is
    // added. Later changes do not move the cursor or the items that follow.
    double len = child->Length();
    // Append a 2 s tween and it starts at 0 with the cursor at 2; join a 3 s tween and it also
    // starts at 0 with the cursor at 3; the next append starts at 3.
    double start = join ? s->lastStart : (at >= 0 ? static_cast<double>(at) : s->cursor);
    s->items.push_back({start, child, nullptr, false});
    s->lastStart = start;
    // An inserted tween may end before the current end, so the cursor only moves forward. After an
    // endless child it sits at kEndless, and items appended there are reached by completing the
    // sequence, not by playing it.
    s->cursor = std::max(s->cursor, std::min(start + len, kEndless));
    return true;
}

Sequence& Sequence::Append(const Tweener& t) {
    Add(t.lock(), -1, false);
    return *this;
}
Sequence& Sequence::Append(const Sequence& s) {
    Add(s.lock(), -1, false);
    return *this;
}
Sequence& Sequence::Join(const Tweener& t) {
    Add(t.lock(), -1, true);
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const Tweener& t) {
    // Clamped because Add reads a negative time as a request to append.
    Add(t.lock(), std::max(0.0f, atSeconds), false);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    detail::SequenceCore* s = seq();
    if (!s || s->finished) return *this;
    if (s->started) {
        Debug::LogError(
            "Tween: a sequence that has started cannot take more items; build it in the frame it is made");
        return *this;
    }
    // Moves the cursor without adding an item or changing lastStart. After a 1 s tween and a 0.5 s
    // interval, an append starts at 1.5 but a join still starts at 0, with the tween.
    s->cursor = std::min(s->cursor + std::max(0.0f, seconds), kEndless);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    detail::SequenceCore* s = seq();
    if (!s || s->finished) return *this;
    if (s->started) {
        Debug::LogError(
            "Tween: a sequence that has started cannot take more items; build it in the frame it is made");
        return *this;
    }
    // A callback takes no time and leaves lastStart alone, so a following join lines up with the
    // last tween and not with the callback.
    s->items.push_back({s->cursor, nullptr, std::move(fn), false});
    return *this;
}

// ============================================================================
// VALUE TWEENS AND FACTORIES
// ============================================================================

namespace {

float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 LerpValue(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// Unclamped like the other overloads, so the overshoot of the back eases reaches the value.
Vector3 LerpValue(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
Color LerpValue(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class T>
struct ValueTween final : detail::TweenCore {
    std::function<T()> get;
    std::function<void(T)> set;
    T from{};
    T to{};

    // Without a getter the tween starts at its target value: nothing moves, but its timing and
    // callbacks still run.
    void Capture() override { from = get ? get() : to; }
    void Apply(float eased) override {
        // A tween without a setter acts as a plain timer.
        if (!set) return;
        // The ends are written exactly, never as a product that rounds.
        if (eased == 1.0f)
            set(to);
        else if (eased == 0.0f)
            set(from);
        else
            set(LerpValue(from, to, eased));
    }
};

template <class T>
std::shared_ptr<ValueTween<T>> MakeValue(std::function<T()> get, std::function<void(T)> set, T to,
                                         float duration) {
    auto t = std::make_shared<ValueTween<T>>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->to = to;
    // Negative and NaN durations become 0, which Goto finishes on its first call past the delay.
    t->duration = duration > 0 ? duration : 0;
    return t;
}

std::shared_ptr<detail::TweenCore> Register(std::shared_ptr<detail::TweenCore> core) {
    Engine::Current().System<TweenSystem>().Add(core);
    return core;
}

template <class T>
std::shared_ptr<ValueTween<T>> OnTransform(Transform& tr, std::function<T()> get, std::function<void(T)> set,
                                           T to, float duration) {
    auto t = MakeValue<T>(std::move(get), std::move(set), to, duration);
    // The getter and setter passed in hold a bare Transform pointer, so target and liveness are
    // set together here. Goto and Kill test TargetAlive before they reach either function.
    t->target = &tr;
    t->liveness = tr.token();
    return t;
}

}  // namespace

Tweener Tween::Move(Transform& transform, Vector3 to, float duration) {
    Transform* tr = &transform;
    return Tweener(Register(OnTransform<Vector3>(
        transform, [tr] { return tr->position(); }, [tr](Vector3 v) { tr->SetPosition(v); }, to, duration)));
}

Tweener Tween::MoveLocal(Transform& transform, Vector3 to, float duration) {
    Transform* tr = &transform;
    return Tweener(Register(OnTransform<Vector3>(
        transform, [tr] { return tr->localPosition(); }, [tr](Vector3 v) { tr->SetLocalPosition(v); }, to,
        duration)));
}

Tweener Tween::Scale(Transform& transform, Vector3 to, float duration) {
    Transform* tr = &transform;
    return Tweener(Register(OnTransform<Vector3>(
        transform, [tr] { return tr->localScale(); }, [tr](Vector3 v) { tr->SetLocalScale(v); }, to,
        duration)));
}

// No target or liveness is set by these factories, so whatever the getter and setter refer to must
// outlive the tween or be guarded by the caller.
Tweener Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                  float duration) {
    return Tweener(Register(MakeValue<float>(std::move(getter), std::move(setter), to, duration)));
}
Tweener Tween::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                  float duration) {
    return Tweener(Register(MakeValue<Vector2>(std::move(getter), std::move(setter), to, duration)));
}
Tweener Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                  float duration) {
    return Tweener(Register(MakeValue<Vector3>(std::move(getter), std::move(setter), to, duration)));
}
Tweener Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                  float duration) {
    return Tweener(Register(MakeValue<Color>(std::move(getter), std::move(setter), to, duration)));
}

Tweener Tween::Float(float from, float to, float duration, std::function<void(float)> setter) {
    // The constant getter makes the captured start equal to from, however late the tween starts.
    return Tweener(Register(MakeValue<float>([from] { return from; }, std::move(setter), to, duration)));
}

int Tween::Kill(const void* target, bool complete) {
    return Engine::Current().System<TweenSystem>().Kill(target, complete);
}
bool Tween::IsTweening(const void* target) {
    return Engine::Current().System<TweenSystem>().IsTweening(target);
}
int Tween::KillAll(bool complete) {
    return Engine::Current().System<TweenSystem>().KillAll(complete);
}
int Tween::ActiveCount() {
    return Engine::Current().System<TweenSystem>().ActiveCount();
}

Tweener& Tweener::SetEase(Ease ease) {
    if (auto c = lock()) c->ease = ease;
    return *this;
}

Tweener& Tweener::SetLoops(int loops, LoopType type) {
    if (auto c = lock()) {
        // Normalizes the count: any negative value means endless, and 0 becomes a single round.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

// ============================================================================
// SYSTEM
// ============================================================================

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// The list shares ownership, so a tween runs even if its handle is dropped. The frame stamp keeps
// it from advancing in the frame it was made.
void TweenSystem::Add(std::shared_ptr<detail::TweenCore> tween) {
    tween->createdFrame = Time::frameCount();
    tweens_.push_back(std::move(tween));
}

void TweenSystem::OnAfterUpdate() {
    const std::uint64_t frame = Time::frameCount();
    const double gameDelta = Time::deltaTime();
    const double realDelta = Time::unscaledDeltaTime();
    // Tweens made by callbacks land beyond `n` and wait for the next frame, as tweens made in
    // Update do; the shared_ptr copy keeps a tween alive while its own callback kills it.
    const size_t n = tweens_.size();
    // The second bound keeps the index valid should the list shrink while a callback runs.
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        // Nested tweens get their time from their sequence; advancing them here as well would
        // drive them twice.
        if (t->finished || t->nested || t->createdFrame >= frame) continue;
        if (!t->TargetAlive()) {
            t->Kill(false);
            continue;
        }
        const double step = t->realTime ? realDelta : gameDelta;
        // With game time stopped, a tween on game time is not visited at all, so onUpdate stays
        // quiet too. Those on real time carry on.
        if (step <= 0) continue;
        t->elapsed += step;
        t->Goto(t->elapsed);
    }
    // Removal waits until the loop is over, because erasing inside it would shift the indices.
    Prune();
}

void TweenSystem::Prune() {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const std::shared_ptr<detail::TweenCore>& t) {
                                     // Dropping a nested tween here does not destroy it, since its
                                     // sequence's item holds it too.
                                     return t->finished || t->nested || !t->TargetAlive();
                                 }),
                  tweens_.end());
}

// Killed tweens stay in the list, marked finished, until the next Prune. The snapshot keeps the
// loop valid when a callback adds to tweens_ and makes it reallocate.
int TweenSystem::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Callbacks run by complete may add tweens; those are new and stay.
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (!t->nested && t->Active()) n += t->KillTarget(target, complete);
    }
    return n;
}

bool TweenSystem::IsTweening(const void* target) const {
    if (!target) return false;
    for (auto& t : tweens_)
        if (!t->nested && t->Active() && (t->Matches(target) || t->HasActiveChild(target))) return true;
    return false;
}

int TweenSystem::KillAll(bool complete) {
    int n = 0;
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        // Checked inside the loop because completing one tween can run a callback that ends a
        // later one, which then must not be counted.
        if (t->nested || !t->Active()) continue;
        t->Kill(complete);
        ++n;
    }
    return n;
}

// A sequence counts as one, whatever it contains.
int TweenSystem::ActiveCount() const {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->nested && t->Active()) ++n;
    return n;
}

}  // namespace engine
