// Routines (C++20 coroutines owned by components) and delayed calls.
//
// A routine runs at once up to its first wait. Waits are checked once per
// frame after Update (next frame, game seconds, real seconds, a condition) or
// at the end of the frame; a child routine's end resumes its parent at once.
#include <algorithm>

#include "platform/scene.h"
#include "platform/scene/engine_impl.h"

namespace engine {

// ---- Awaiting. ----

void Routine::promise_type::unhandled_exception() {
    // Rethrowing inside the active handler is how the type of the exception is found. The
    // exception goes no further: returning from here takes the coroutine to its final suspend, so
    // Resume sees it as done and a waiting parent goes on as after a normal end.
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("Routine stopped by an exception");
    }
}

namespace {
// Stamps the wait with the current frame and pass. The frame keeps NextFrame and Condition waits
// from ending in the frame they began in; the tick does the same for EndOfFrame within one pass.
void BeginWait(Routine::promise_type& p, Routine::Wait w) {
    p.wait = w;
    Engine::Impl& impl = CurrentImpl();
    p.waitFrame = impl.frame;
    p.waitTick = impl.tick;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    BeginWait(*this, Wait::NextFrame);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
    BeginWait(*this, Wait::EndOfFrame);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(Seconds s) {
    BeginWait(*this, Wait::GameTime);
    // An absolute deadline: at time 10.0 a wait of 0.5 gives 10.5. No frame test goes with it, so
    // a zero or negative wait ends at the next RunRoutines pass.
    until = CurrentImpl().time + s.seconds;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(RealSeconds s) {
    BeginWait(*this, Wait::RealTime);
    until = CurrentImpl().realtime + s.seconds;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(const Until& u) {
    BeginWait(*this, Wait::Condition);
    conditionTarget = u.target;
    conditionTest = u.test;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine c) {
    BeginWait(*this, Wait::Child);
    // Only stored here, because the parent is still on its way to suspending. Resume starts the
    // child once the parent has really stopped.
    child = c.release();
    return {};
}

bool RoutineHandle::running() const {
    if (!id_ || !Engine::HasCurrent()) return false;
    RoutineEntry* e = CurrentImpl().FindRoutine(id_);
    // A finished or stopped entry stays in the index until PruneRoutines, so finding it isn't
    // enough.
    return e && !e->cancelled;
}

// ---- Scheduling. ----

RoutineEntry* Engine::Impl::FindRoutine(std::uint64_t id) {
    auto it = routineIndex.find(id);
    return it == routineIndex.end() ? nullptr : it->second;
}

std::uint64_t Engine::Impl::Schedule(Component* owner, Routine::Handle h, std::uint64_t parent) {
    auto e = std::make_unique<RoutineEntry>();
    e->id = ++nextRoutineId;
    e->owner = owner;
    e->ownerToken = owner->token();
    e->handle = h;
    e->parent = parent;
    RoutineEntry* raw = e.get();
    std::uint64_t id = raw->id;
    // Indexed before the first Resume, since the body may look itself up or start a child that
    // must find its parent by id.
    routineIndex[id] = raw;
    routines.push_back(std::move(e));
    Resume(raw);
    return id;
}

// Runs one routine to its next wait, then deals with what it left behind: an end resumes the
// parent, a child wait starts the child. Both can nest. If parent 1 awaits child 2 and the child
// never waits, Schedule runs 2 to its end, which resumes 1 before Schedule returns.
void Engine::Impl::Resume(RoutineEntry* e) {
    // The token is asked, not the owner pointer, which may dangle once the component is gone.
    if (e->cancelled || !e->handle || !e->ownerToken->alive) {
        e->cancelled = true;
        return;
    }
    e->running = true;
    e->handle.resume();
    e->running = false;  // entries are never freed while they run
    std::uint64_t id = e->id;
    // The body may have stopped itself while running. It then neither wakes its parent nor starts
    // a child.
    if (e->cancelled) return;
    if (e->handle.done()) {
        // One flag covers both finished and stopped, so PruneRoutines frees the two alike.
        e->cancelled = true;
        std::uint64_t parent = e->parent;
        if (parent) {
            RoutineEntry* p = FindRoutine(parent);
            if (p && !p->cancelled) {
                p->handle.promise().wait = Routine::Wait::None;
                Resume(p);
            }
        }
        return;
    }
    auto& pr = e->handle.promise();
    if (pr.wait == Routine::Wait::Child && pr.child) {
        Routine::Handle child = pr.child;
        // Cleared before Schedule because the frame now belongs to the child's entry, and because
        // the child may finish at once and resume this parent, which must not start it again.
        pr.child = {};
        Component* owner = e->owner;
        Schedule(owner, child, id);
    }
}

void Engine::Impl::RunRoutines() {
    ++tick;
    const double now = time, real = realtime;
    // Routines started during the pass lie beyond n and are first checked in the next one. Indexes
    // are used because a resumed body can grow the vector; the entries themselves don't move.
    const size_t n = routines.size();
    for (size_t i = 0; i < n && i < routines.size(); ++i) {
        RoutineEntry* e = routines[i].get();
        if (e->cancelled || e->running) continue;
        if (!e->ownerToken->alive) {
            e->cancelled = true;
            continue;
        }
        auto& p = e->handle.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::Wait::NextFrame:
                // A wait begun in frame 7 is not ready in 7 and is ready in 8.
                ready = p.waitFrame < frame;
                break;
            case Routine::Wait::GameTime:
                // The tolerance absorbs rounding: a clock summed from ten steps of 0.1 reads just
                // under 1.0 but still meets a deadline of 1.0.
                ready = now + 1e-9 >= p.until;
                break;
            case Routine::Wait::RealTime:
                ready = real + 1e-9 >= p.until;
                break;
            case Routine::Wait::Condition:
                // The test isn't called in the frame the wait began, and a missing test counts as
                // true.
                ready = p.waitFrame < frame && (!p.conditionTest || p.conditionTest(p.conditionTarget));
                break;
            // EndOfFrame is left to RunEndOfFrame, and a Child wait ends through Resume when the
            // child does.
            default:
                break;
        }
        if (ready) {
            p.wait = Routine::Wait::None;
            Resume(e);
        }
    }
}

void Engine::Impl::RunEndOfFrame() {
    ++tick;
    // A wait stamped in tick 8 passes in tick 9; one begun during this pass is stamped 9 and holds
    // until a later pass.
    const std::uint64_t passTick = tick;
    const size_t n = routines.size();
    for (size_t i = 0; i < n && i < routines.size(); ++i) {
        RoutineEntry* e = routines[i].get();
        if (e->cancelled || e->running) continue;
        if (!e->ownerToken->alive) {
            e->cancelled = true;
            continue;
        }
        auto& p = e->handle.promise();
        if (p.wait == Routine::Wait::EndOfFrame && p.waitTick < passTick) {
            p.wait = Routine::Wait::None;
            Resume(e);
        }
    }
}

// Only marks entries, so a routine may call it while a pass is walking the list. Children are
// covered too, as they are scheduled under their parent's owner.
void Engine::Impl::StopRoutinesOf(const Component* c) {
    for (auto& r : routines)
        if (r->owner == c) r->cancelled = true;
}

void Engine::Impl::PruneRoutines() {
    // Frames of finished or stopped routines are freed here, never while they run.
    size_t w = 0;
    // Compacts in place and keeps the order: with A, B, C and B cancelled, C moves to slot 1 and
    // the list shrinks to two. A cancelled entry that is still running is kept for a later prune.
    for (size_t r = 0; r < routines.size(); ++r) {
        std::unique_ptr<RoutineEntry>& e = routines[r];
        if (e->cancelled && !e->running) {
            routineIndex.erase(e->id);
            if (e->handle) e->handle.destroy();
            e.reset();
            continue;
        }
        if (w != r) routines[w] = std::move(e);
        ++w;
    }
    routines.resize(w);
    delayed.erase(
        std::remove_if(delayed.begin(), delayed.end(), [](const DelayedCall& d) { return d.cancelled; }),
        delayed.end());
}

// ---- Delayed calls. ----

void Engine::Impl::RunDelayed() {
    // Calls added by a callback wait for the next pass, so one that invokes itself again with zero
    // delay can't loop here forever.
    const size_t n = delayed.size();
    for (size_t i = 0; i < n && i < delayed.size(); ++i) {
        DelayedCall& d = delayed[i];
        if (d.cancelled) continue;
        if (!d.ownerToken->alive) {
            d.cancelled = true;
            continue;
        }
        double now = d.realTime ? realtime : time;
        if (now + 1e-9 < d.due) continue;
        // Marked before the call so that it can't fire twice; PruneRoutines erases it later.
        d.cancelled = true;
        std::function<void()> fn = std::move(d.fn);  // `d` may move when fn schedules more
        fn();
    }
}

void Engine::Impl::CancelDelayedOf(const Component* c) {
    for (auto& d : delayed)
        if (d.owner == c) d.cancelled = true;
}

// ---- Component side. ----

RoutineHandle Component::StartCoroutine(Routine routine) {
    // The frame is owned by this function from here on, and must be either destroyed or handed to
    // Schedule.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !Engine::HasCurrent()) {
        Debug::LogError("Routine couldn't be started because " +
                        (gameObject_ ? gameObject_->path() : std::string("the object")) + " is inactive");
        h.destroy();
        return {};
    }
    // Parent 0 means top level. The body has already run to its first wait when the handle is
    // returned, so a routine without waits comes back as not running.
    return RoutineHandle(CurrentImpl().Schedule(this, h, 0));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (!handle || !Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    RoutineEntry* e = impl.FindRoutine(handle.id());
    // A component can stop only its own routines; an id already pruned is ignored.
    if (!e || e->owner != this) return;
    // Children of the stopped routine go with it.
    std::vector<std::uint64_t> stack{e->id};
    // Walks down the parent links: if 5 awaits 6 and 6 awaits 7, stopping 5 marks 5, 6 and 7.
    // Entries are only marked, so the list doesn't change under the loop.
    while (!stack.empty()) {
        std::uint64_t id = stack.back();
        stack.pop_back();
        if (RoutineEntry* r = impl.FindRoutine(id)) r->cancelled = true;
        for (auto& r : impl.routines)
            if (r->parent == id && !r->cancelled) stack.push_back(r->id);
    }
}

void Component::StopAllCoroutines() {
    if (Engine::HasCurrent()) CurrentImpl().StopRoutinesOf(this);
}

// Unlike StartCoroutine, this doesn't ask for an active object. If the component is destroyed
// first, RunDelayed drops the call through the token.
void Component::Invoke(std::function<void()> fn, float seconds) {
    if (!Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    DelayedCall d;
    d.id = ++impl.nextRoutineId;
    d.owner = this;
    d.ownerToken = token();
    d.fn = std::move(fn);
    d.due = impl.time + seconds;
    impl.delayed.push_back(std::move(d));
}

void Component::InvokeRealtime(std::function<void()> fn, float seconds) {
    if (!Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    DelayedCall d;
    d.id = ++impl.nextRoutineId;
    d.owner = this;
    d.ownerToken = token();
    d.fn = std::move(fn);
    d.due = impl.realtime + seconds;
    // Makes RunDelayed compare the due time with the real clock, on which it was computed.
    d.realTime = true;
    impl.delayed.push_back(std::move(d));
}

void Component::CancelInvoke() {
    if (Engine::HasCurrent()) CurrentImpl().CancelDelayedOf(this);
}

}  // namespace engine
