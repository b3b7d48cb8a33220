// The frame loop, clocks, scenes and deferred destruction.
//
// Frame order: finish scene loads; Start of new components; fixed steps
// (FixedUpdate, then systems' physics step); input; Update; routines and
// delayed calls; systems after update (tweens); LateUpdate; render;
// end-of-frame routines; systems' frame end; deferred destroys.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/scene.h"
#include "platform/scene/engine_impl.h"

namespace engine {

namespace {
// The engine that CurrentImpl and CurrentLocals answer for. The constructor, the destructor and
// Frame set it, so hooks called from them reach the right engine without being handed a pointer.
Engine* g_current = nullptr;
}

// Slot numbers are shared by the whole process, so one number means the same kind of value in each
// EngineLocals. That is what lets InheritFrom match a parent's items to the child's by index. The
// counter is atomic, so two threads can't draw the same number.
std::size_t EngineLocals::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Destroys the items from the back of order_, the latest entry first, so a later item may still
// use an earlier one while it dies. The loop tests order_ afresh each time, so an entry added by a
// destructor is cleared as well.
void EngineLocals::Clear() {
    while (!order_.empty()) {
        const std::size_t slot = order_.back();
        order_.pop_back();
        // Moving the item out first keeps it off items_ while its destructor runs, since that
        // destructor may resize the vector.
        std::shared_ptr<void> item = std::move(items_[slot]);
        item.reset();  // its destructor may reach other locals, still in place
    }
    items_.clear();
}

namespace {
struct Inherited {
    std::size_t slot;
    std::shared_ptr<void> (*copy)(const void*);
};
// The list lives inside a function so that it is built on first use. Registrations can come from
// static initialisers in different source files, whose relative order the language does not fix.
std::vector<Inherited>& InheritedList() {
    static std::vector<Inherited> list;
    return list;
}
}  // namespace

void EngineLocals::AddInherited(std::size_t slot, std::shared_ptr<void> (*copy)(const void*)) {
    InheritedList().push_back({slot, copy});
}

// Fills this set from the parent's items, for registered slots only. A slot the parent has not
// filled is skipped and stays as it was here.
void EngineLocals::InheritFrom(const EngineLocals& parent) {
    for (const Inherited& i : InheritedList()) {
        if (i.slot >= parent.items_.size() || !parent.items_[i.slot]) continue;
        if (i.slot >= items_.size()) items_.resize(i.slot + 1);
        // A slot enters order_ only when it was empty, so overwriting an item does not list it
        // twice for Clear.
        if (!items_[i.slot]) order_.push_back(i.slot);
        items_[i.slot] = i.copy(parent.items_[i.slot].get());
    }
}

// With no engine current, values go to one process-wide set. The first engine inherits from that
// set, and an engine made while another is current inherits from the other.
EngineLocals& CurrentLocals() {
    if (g_current) return g_current->locals();
    static EngineLocals process;
    return process;
}

Engine::Impl& CurrentImpl() {
    assert(g_current && "no engine is current");
    return g_current->impl();
}

Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>()) {
    // Must come before g_current is set to this engine, or CurrentLocals would return this
    // engine's own new set as the parent.
    locals_.InheritFrom(CurrentLocals());
    impl_->engine = this;
    impl_->config = config;
    impl_->fixedDelta = config.fixedDeltaTime;
    // The persistent scene is held apart from the loaded list. DoLoad empties that list on each
    // load, so objects here live on across scene changes.
    impl_->persistent = std::make_unique<Scene>();
    impl_->persistent->name_ = "DontDestroyOnLoad";
    impl_->persistent->loaded_ = true;
    auto untitled = std::make_unique<Scene>();
    untitled->name_ = "Untitled";
    untitled->loaded_ = true;
    impl_->active = untitled.get();
    impl_->loaded.push_back(std::move(untitled));
    previous_ = g_current;
    g_current = this;
}

// Tears down in order of dependence: scenes first, because DestroyNow still calls the systems and
// stops routines, then leftover routine handles, then systems, then the locals. The engine makes
// itself current for the duration so that hooks and destructors find it.
Engine::~Engine() {
    Engine* saved = g_current;
    g_current = this;
    Impl& impl = *impl_;
    // Tear down everything that is still alive, running the destroy hooks.
    for (auto& s : impl.loaded)
        while (!s->roots_.empty())
            impl.DestroyNow(s->roots_.back().get());
    while (!impl.persistent->roots_.empty())
        impl.DestroyNow(impl.persistent->roots_.back().get());
    for (auto& r : impl.routines)
        if (r->handle) r->handle.destroy();
    impl.routines.clear();
    impl.routineIndex.clear();
    systems_.clear();
    locals_.Clear();
    // If this engine was current, the one that was current at its construction takes over again.
    // Destroying an engine that was not current leaves the current one in place.
    g_current = (saved == this) ? previous_ : saved;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is current");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

const EngineConfig& Engine::config() const {
    return impl_->config;
}

// Web builds answer no whatever the configuration says. Elsewhere the current engine's
// configuration decides, and without an engine the answer is yes.
bool ServiceThreadsWanted() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return !g_current || g_current->config().serviceThreads;
#endif
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    systems_.push_back(std::move(system));
    // A system made while the frame walks the list joins at the end; the order is
    // restored after the frame.
    if (!impl_->inFrame) SortSystems();
}

void Engine::SortSystems() {
    // Every frame ends here; the list is nearly always in order already.
    auto byOrder = [](const auto& a, const auto& b) { return a->order() < b->order(); };
    if (std::is_sorted(systems_.begin(), systems_.end(), byOrder)) return;
    // The stable sort keeps systems of equal order in the sequence they were added.
    std::stable_sort(systems_.begin(), systems_.end(), byOrder);
}

template <class F>
void Engine::EachSystem(F&& fn) {
    // Walks by index and reads the size each time, because a callback may add a system and
    // reallocate the vector, which would break iterators. A system added during the walk still
    // gets this same call at the end.
    for (size_t i = 0; i < systems_.size(); ++i)
        fn(*systems_[i]);
}

size_t Engine::liveComponentCount() const {
    return impl_->liveComponents;
}
size_t Engine::routineCount() const {
    size_t n = 0;
    // Cancelled routines can stay in the list for a while, so the list's size alone would count
    // too many.
    for (auto& r : impl_->routines)
        if (!r->cancelled) ++n;
    return n;
}

Engine::Clock Engine::clock() const {
    const Impl& i = *impl_;
    // The values are matched by position, so they must follow the order in which Clock declares
    // its fields. Many of them are plain numbers, and a swapped pair would still compile.
    return Clock{i.unscaledDelta, i.delta,       i.time,      i.unscaledTime, i.fixedTime,
                 i.realtime,      i.accumulator, i.timeScale, i.fixedDelta,   i.frame};
}

// Puts back a state taken with clock(), without checking the values. The accumulator belongs to
// it: without the leftover time, fixed steps would fall on different frames after a restore.
void Engine::SetClock(const Clock& c) {
    Impl& i = *impl_;
    i.unscaledDelta = c.unscaledDelta;
    i.delta = c.delta;
    i.time = c.time;
    i.unscaledTime = c.unscaledTime;
    i.fixedTime = c.fixedTime;
    i.realtime = c.realtime;
    i.accumulator = c.accumulator;
    i.timeScale = c.timeScale;
    i.fixedDelta = c.fixedDelta;
    i.frame = c.frame;
}

// During a frame only the flag is set, and Frame sends the notice once its phases are done.
// Outside a frame the notice goes out at once. The flag also ends the loop in RunFrames.
void Engine::Quit() {
    quitRequested_ = true;
    if (!impl_->inFrame) impl_->NotifyQuit();
}

void Engine::Impl::NotifyQuit() {
    if (quitNotified) return;
    // Set before any hook runs, so a hook that calls Quit again cannot start a second round.
    quitNotified = true;
    // The components are gathered before the first hook is called, each with its life token. A
    // hook may destroy other components, and the token can still be asked after its component is
    // gone.
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> comps;
    auto visit = [&](Scene* s) {
        std::vector<Component*> all;
        for (auto& r : s->roots_)
            r->CollectComponents(all);
        for (Component* c : all)
            if (c->awoken_) comps.emplace_back(c, c->token());
    };
    for (auto& s : loaded)
        visit(s.get());
    visit(persistent.get());
    for (auto& [c, tok] : comps)
        if (tok->alive) c->OnApplicationQuit();
}

// ============================================================================
// FRAME
// ============================================================================

void Engine::Frame(double unscaledDelta) {
    // Remembering the previous engine lets one engine's frame be run while another is current.
    Engine* saved = g_current;
    g_current = this;
    Impl& im = *impl_;
    im.inFrame = true;
    im.frame++;
    if (unscaledDelta < 0) unscaledDelta = 0;
    im.unscaledDelta = unscaledDelta;
    // The cap applies before the scale. With a cap of 0.1 and a scale of 2, a frame of 0.5 s gives
    // a delta of 0.2, while the unscaled clocks advance by the full 0.5.
    im.delta = std::min<double>(unscaledDelta, im.config.maximumDeltaTime) * im.timeScale;
    im.unscaledTime += unscaledDelta;
    im.realtime += unscaledDelta;
    im.time += im.delta;

    im.ProcessLoads();
    im.RunPendingStarts();

    // Fixed steps use up scaled time, and the rest is carried over. With a step of 0.02, a delta
    // of 0.05 runs two steps and leaves 0.01 for the next frame. At a time scale of 0 nothing is
    // added, so steps stop.
    im.accumulator += im.delta;
    // A small tolerance keeps steps from slipping a frame on rounding.
    while (im.accumulator + 1e-7 >= im.fixedDelta && im.fixedDelta > 0) {
        im.accumulator -= im.fixedDelta;
        im.fixedTime += im.fixedDelta;
        // While this is set, Time::deltaTime and Time::time report the fixed clock. It is set
        // before the pending starts so that a Start run here sees the same clock as FixedUpdate.
        im.inFixed = true;
        im.RunPendingStarts();
        im.RunPass(0);
        EachSystem([](EngineSystem& s) { s.OnFixedStep(); });
        im.inFixed = false;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative remainder:
    // 0.01999995 minus 0.02 gives -0.00000005. That is dropped rather than carried over.
    if (im.accumulator < 0) im.accumulator = 0;

    EachSystem([](EngineSystem& s) { s.OnInput(); });
    im.RunPendingStarts();
    im.RunPass(1);
    im.RunRoutines();
    im.RunDelayed();
    EachSystem([](EngineSystem& s) { s.OnAfterUpdate(); });
    im.RunPass(2);
    EachSystem([](EngineSystem& s) { s.OnRender(); });
    im.RunEndOfFrame();
    EachSystem([](EngineSystem& s) { s.OnFrameEnd(); });
    // Queued destruction waits until here, after the passes and the systems' walks, so the lists
    // they run over do not lose objects to it halfway.
    im.FlushDestroys();
    im.PruneRoutines();
    im.inFrame = false;
    SortSystems();
    if (quitRequested_) im.NotifyQuit();
    g_current = saved;
}

void Engine::RunFrames(int n, double fps) {
    for (int i = 0; i < n && !quitRequested_; ++i)
        Frame(1.0 / fps);
}

void Engine::RunSeconds(double seconds, double fps) {
    double dt = 1.0 / fps;
    // Rounds up to whole frames: 0.51 s at 60 fps is 30.6, so 31 frames run. The small subtraction
    // stops a quotient such as 30.0000000001 from costing an extra frame.
    int n = static_cast<int>(std::ceil(seconds / dt - 1e-9));
    RunFrames(n, fps);
}

// Enters the component in the three hook lists (fixed update, update, late update) and stores its
// position in each, so that later changes need no search.
void Engine::Impl::RegisterAwake(Component* c) {
    ++liveComponents;
    for (int l = 0; l < 3; ++l) {
        c->listIndex_[l] = static_cast<std::int32_t>(lists[l].size());
        lists[l].push_back(c);
        // One word of run bits covers 64 entries. The 65th component makes the size exceed 64, and
        // a second word is added.
        if (lists[l].size() > runs[l].size() * 64) runs[l].push_back(0);
    }
    RefreshRuns(c);
}

// The condition that the run bits mirror. Code that changes one of these three flags must call
// RefreshRuns afterwards: RunPass tests this again before a call, so a stale set bit is skipped,
// but a stale clear bit would silently lose the hook.
bool Engine::Impl::HooksRun(const Component* c) {
    return c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_;
}

void Engine::Impl::SetRuns(int l, size_t i, bool on) {
    // Entry 70 lands in word 1, bit 6. The constant must be 64 bits wide, as a plain int could not
    // be shifted that far.
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (on)
        runs[l][i / 64] |= bit;
    else
        runs[l][i / 64] &= ~bit;
}

void Engine::Impl::RefreshRuns(const Component* c) {
    const bool now = HooksRun(c);
    for (int l = 0; l < 3; ++l) {
        int i = c->listIndex_[l];
        // The position is -1 once RunPass or Unregister has dropped the component from a list.
        // Comparing the entry with the component also keeps a wrong index from changing someone
        // else's bit.
        if (i >= 0 && i < static_cast<int>(lists[l].size()) && lists[l][i] == c) SetRuns(l, i, now);
    }
}

// Leaves null entries instead of erasing, because a pass may be walking the list and the other
// components' stored positions must stay true. Compact closes the gaps later.
void Engine::Impl::Unregister(Component* c) {
    if (!c->awoken_) return;
    --liveComponents;
    for (int l = 0; l < 3; ++l) {
        int i = c->listIndex_[l];
        if (i >= 0 && i < static_cast<int>(lists[l].size()) && lists[l][i] == c) {
            lists[l][i] = nullptr;
            SetRuns(l, i, false);
            ++tombstones[l];
        }
        c->listIndex_[l] = -1;
    }
    for (auto& p : pendingStart)
        if (p == c) p = nullptr;
}

void Engine::Impl::RunPendingStarts() {
    while (!pendingStart.empty()) {
        std::vector<Component*> batch;
        // Swapping the queue out lets Start add new components while the batch is walked. The
        // outer loop then takes those too, so they are started within the same call.
        batch.swap(pendingStart);
        for (Component* c : batch) {
            if (!c || c->started_ || !c->alive()) continue;
            if (!c->isActiveAndEnabled()) continue;  // re-queued by its next OnEnable
            // Marked before Start is called, so that if Start leads back here the component is not
            // started twice. RefreshRuns then opens its update hooks.
            c->started_ = true;
            RefreshRuns(c);
            c->Start();
        }
    }
}

void Engine::Impl::RunPass(int l) {
    static constexpr std::uint8_t bits[3] = {kNoFixedUpdate, kNoUpdate, kNoLateUpdate};
    auto& list = lists[l];
    const std::uint8_t bit = bits[l];
    // The length is fixed at the start, so components registered by a hook during this pass wait
    // for the next one.
    const size_t n = list.size();
    // Only the set bits are visited, in list order; a hook that starts or stops another
    // component's hooks changes the bits ahead, which the walk reads afresh after each call.
    for (size_t w = 0; w * 64 < n; ++w) {
        // Masks off entries past the length. With 70 entries, word 1 has 6 in range and the mask
        // is binary 111111. A full word is handled apart, because shifting a 64-bit value by 64 is
        // undefined.
        const std::uint64_t inRange =
            n - w * 64 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - w * 64)) - 1;
        std::uint64_t ahead = ~std::uint64_t{0};
        for (std::uint64_t word; (word = runs[l][w] & inRange & ahead) != 0;) {
            const int b = std::countr_zero(word);
            // Hides the bit just visited and those below it, so the walk moves only forward and a
            // hook that stays enabled runs once per pass. After bit 63 nothing is left, and the
            // shift by 64 is avoided.
            ahead = b == 63 ? 0 : ~std::uint64_t{0} << (b + 1);
            const size_t i = w * 64 + static_cast<size_t>(b);
            Component* c = list[i];
            if (!c || !HooksRun(c)) continue;
            switch (l) {
                case 0:
                    c->FixedUpdate();
                    break;
                case 1:
                    c->Update();
                    break;
                default:
                    c->LateUpdate();
                    break;
            }
            // A mask bit set by now means the component has no use for this hook, so it leaves
            // this one list and costs nothing in later passes. The entry is compared first: if the
            // hook destroyed its own component, Unregister has nulled the entry and c must not be
            // read.
            if (list[i] == c && (c->hookMask_ & bit)) {
                list[i] = nullptr;
                SetRuns(l, i, false);
                c->listIndex_[l] = -1;
                ++tombstones[l];
            }
        }
    }
    // Compacts only when there are more than 64 gaps and they make up over a quarter of the list.
    // With 400 entries that means 101 gaps; 100 are not enough. It runs after the walk, since it
    // moves entries.
    if (tombstones[l] > 64 && tombstones[l] * 4 > list.size()) Compact(l);
}

// Slides the live entries down over the gaps in their old order, taking each run bit and stored
// position along. For A, null, B, component B moves from index 2 to 1.
void Engine::Impl::Compact(int l) {
    auto& list = lists[l];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        Component* c = list[r];
        if (!c) continue;
        // Read before SetRuns writes, as the source and target positions can be the same or share
        // a word.
        const bool on = (runs[l][r / 64] >> (r % 64)) & 1;
        c->listIndex_[l] = static_cast<std::int32_t>(w);
        list[w] = c;
        SetRuns(l, w++, on);
    }
    list.resize(w);
    runs[l].resize((w + 63) / 64);
    // Clears the bits past the new end. RegisterAwake reuses this word without zeroing it, so
    // leftovers would linger there.
    if (w % 64) runs[l].back() &= (std::uint64_t{1} << (w % 64)) - 1;
    tombstones[l] = 0;
}

// ============================================================================
// DESTRUCTION
// ============================================================================

void Engine::Impl::DestroyNow(GameObject* go) {
    if (!go->alive()) return;
    go->pendingDestroy_ = true;
    // Disable hooks first, as a deactivation would.
    if (go->activeInHierarchy_) {
        bool saved = go->activeSelf_;
        // Switching the object's own flag off for a moment makes the hierarchy update treat it as
        // deactivated. The flag is then restored, so destroy hooks read the value the object had
        // before.
        go->activeSelf_ = false;
        go->UpdateActiveInHierarchy(false, true);
        go->activeSelf_ = saved;
    }
    if (!go->alive()) return;
    std::vector<Component*> comps;
    go->CollectComponents(comps);
    std::vector<std::shared_ptr<LifeToken>> tokens;
    for (Component* c : comps)
        tokens.push_back(c->token());
    // Destroy hooks run over the whole subtree before the next loop marks any of it dead, so one
    // component's OnDestroy can still use its siblings and children.
    for (size_t i = 0; i < comps.size(); ++i)
        if (tokens[i]->alive && comps[i]->awoken_) comps[i]->OnDestroy();
    for (size_t i = 0; i < comps.size(); ++i) {
        if (!tokens[i]->alive) continue;
        Component* c = comps[i];
        // Systems are told while the component still exists and is not yet marked dead, so they
        // can drop what they hold for it.
        for (size_t k = 0; k < engine->systems_.size(); ++k)
            engine->systems_[k]->OnComponentDestroyed(c);
        StopRoutinesOf(c);
        CancelDelayedOf(c);
        Unregister(c);
        c->MarkDead();
    }
    // Mark the whole subtree dead before memory goes, so Refs answer at once.
    std::vector<GameObject*> objs;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        objs.push_back(g);
        for (auto& ch : g->children_)
            collect(ch.get());
    };
    collect(go);
    for (GameObject* g : objs)
        g->MarkDead();
    // Detaching hands over ownership and takes the object out of its owner's list before its
    // memory goes. The loops that destroy a scene's last root until none remain depend on this.
    std::unique_ptr<GameObject> owned = go->DetachFromOwner();
    owned.reset();
}

void Engine::Impl::DestroyComponentNow(Component* c) {
    if (!c->alive()) return;
    GameObject* go = c->gameObject_;
    if (c->enabledCalled_) {
        // Cleared before the call, so that a disable hook leading back here does not run OnDisable
        // a second time.
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    if (c->alive() && c->awoken_) c->OnDestroy();
    if (!c->alive()) return;
    for (size_t k = 0; k < engine->systems_.size(); ++k)
        engine->systems_[k]->OnComponentDestroyed(c);
    StopRoutinesOf(c);
    CancelDelayedOf(c);
    Unregister(c);
    c->MarkDead();
    // The position is searched for only now, because the hooks above may have added or removed
    // components. Erasing the entry frees the component, so it comes last.
    auto& v = go->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            v.erase(it);
            break;
        }
}

void Engine::Impl::FlushDestroys() {
    // Destroy hooks may queue more destruction; keep going until quiet, but not for ever.
    constexpr int kRounds = 16;
    // Takes the queue as it stands and destroys each entry still alive when its turn comes.
    auto drain = [](auto& queue, auto destroyNow) {
        // Leaves an empty queue behind, so hooks can add entries while the batch is worked
        // through. Those are taken up in the next round.
        auto batch = std::exchange(queue, {});
        // Tokens are taken before anything is destroyed, since one entry's destruction may take
        // later ones with it. An object queued twice is destroyed once: its second turn finds the
        // token dead.
        std::vector<std::shared_ptr<LifeToken>> tokens;
        for (auto* entry : batch)
            tokens.push_back(entry->token());
        for (size_t i = 0; i < batch.size(); ++i)
            if (tokens[i]->alive) destroyNow(batch[i]);
    };
    for (int guard = 0; guard < kRounds && (!destroyQueue.empty() || !destroyComponentQueue.empty());
         ++guard) {
        // Components go before objects within a round, so a component queued on its own is handled
        // while its object still stands.
        drain(destroyComponentQueue, [this](Component* c) { DestroyComponentNow(c); });
        drain(destroyQueue, [this](GameObject* g) { DestroyNow(g); });
    }
    if (!destroyQueue.empty() || !destroyComponentQueue.empty())
        Debug::LogWarning(fmt::format(
            "Destroy: still {} object(s) and {} component(s) queued after {} rounds (destroy hooks keep "
            "destroying more); they wait for the next frame",
            destroyQueue.size(), destroyComponentQueue.size(), kRounds));
}

// ============================================================================
// SCENES
// ============================================================================

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    // A copy of the list, so the caller can add or destroy roots while walking it. The scene keeps
    // ownership of the objects.
    std::vector<GameObject*> out;
    for (auto& r : roots_)
        out.push_back(r.get());
    return out;
}

void Engine::Impl::ProcessLoads() {
    // Asynchronous loads advance one step per frame; requests are served in order.
    while (!loadRequests.empty()) {
        LoadRequest& req = loadRequests.front();
        // A request without an operation is a plain load and is carried out at once, so several
        // can complete in one frame. The name is copied because removing the request destroys it.
        if (!req.op) {
            std::string name = req.name;
            loadRequests.pop_front();
            DoLoad(name);
            continue;
        }
        AsyncOperation& op = *req.op;
        op.framesRun_++;
        if (!req.prepareStarted) {
            req.prepareStarted = true;
            const BuildEntry* entry = FindEntry(req.name);
            if (entry && entry->preparer) req.preparation = entry->preparer();
        }
        bool prepared = false;
        if (req.preparation) {
            // The bar follows the work: a few steps a frame, so a load takes as many
            // frames on every machine and a replay stays in step.
            float share = 0;
            // Step is called at least once per frame, even after the work is finished and the
            // request is just waiting for activation. A preparation must therefore keep reporting
            // 1 once it is done.
            for (int i = 0; i < SceneManager::kPrepareStepsPerFrame && share < 1.0f; ++i)
                share = std::clamp(req.preparation->Step(), 0.0f, 1.0f);
            // Progress never goes back, and preparation alone takes it no further than 0.9. The
            // last tenth is given when the scene has been loaded.
            op.progress_ = std::max(op.progress_, 0.9f * share);
            prepared = share >= 1.0f;
        } else {
            // Without a preparation the bar goes 0.3, 0.6, 0.9 over three frames, and the load is
            // ready on the third.
            op.progress_ = std::min(0.9f, 0.3f * static_cast<float>(op.framesRun_));
            prepared = op.framesRun_ >= 3;
        }
        // Leaves the request at the front, so the ones behind it wait too, including plain loads.
        if (!prepared || !op.allowSceneActivation) return;
        // Removing the request drops its share of the operation. This one keeps it alive until the
        // listeners have been called, even if the caller kept none.
        std::shared_ptr<AsyncOperation> keep = req.op;
        std::string name = req.name;
        loadRequests.pop_front();
        DoLoad(name);
        // Progress and the done flag are set before the event, so listeners see a finished
        // operation.
        keep->progress_ = 1.0f;
        keep->done_ = true;
        keep->completed(*keep);
    }
}

// Returns a pointer into the build list, or null for an unknown name. Don't keep it across a
// Register call, which may grow the list.
const Engine::Impl::BuildEntry* Engine::Impl::FindEntry(const std::string& name) const {
    for (const BuildEntry& e : buildList)
        if (e.name == name) return &e;
    return nullptr;
}

// Replaces the loaded scenes with a newly built one. An unknown name is rejected before anything
// is torn down, so the running scene stays.
void Engine::Impl::DoLoad(const std::string& name) {
    const BuildEntry* entry = nullptr;
    int index = -1;
    for (size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i].name == name) {
            entry = &buildList[i];
            index = static_cast<int>(i);
        }
    if (!entry) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    for (auto& s : loaded) {
        s->loaded_ = false;
        while (!s->roots_.empty())
            DestroyNow(s->roots_.back().get());
    }
    loaded.clear();
    auto scene = std::make_unique<Scene>();
    scene->name_ = name;
    scene->buildIndex_ = index;
    scene->loaded_ = true;
    Scene* s = scene.get();
    loaded.push_back(std::move(scene));
    active = s;
    SceneManager::Builder builder = entry->builder;  // the builder may register scenes
    if (builder && !builder(*s)) Debug::LogError("Scene '" + name + "' failed to build");
    // Starts run before the event, so listeners of sceneLoaded find components that have already
    // started.
    RunPendingStarts();
    sceneLoaded(*s);
}

namespace SceneManager {

// A scene's build index is its place in the order of registration. Registering a name again keeps
// that index but drops its preparer, so SetPreparer has to be called after Register.
void Register(const std::string& name, Builder builder) {
    auto& list = CurrentImpl().buildList;
    for (auto& e : list)
        if (e.name == name) {
            e.builder = std::move(builder);
            e.preparer = nullptr;
            return;
        }
    list.push_back({name, std::move(builder), nullptr});
}

void SetPreparer(const std::string& name, Preparer preparer) {
    for (auto& e : CurrentImpl().buildList)
        if (e.name == name) {
            e.preparer = std::move(preparer);
            return;
        }
    Debug::LogError("SetPreparer: no scene '" + name + "' is registered");
}

int sceneCountInBuildSettings() {
    return static_cast<int>(CurrentImpl().buildList.size());
}

std::string SceneNameByBuildIndex(int index) {
    auto& list = CurrentImpl().buildList;
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return list[index].name;
}

// Only queues the load; ProcessLoads carries it out at the start of a frame, and an unknown name
// is reported then. The null operation marks the request as a plain load.
void LoadScene(const std::string& name) {
    CurrentImpl().loadRequests.push_back({name, nullptr, false, nullptr});
}

void LoadScene(int buildIndex) {
    std::string name = SceneNameByBuildIndex(buildIndex);
    // An empty name is how the lookup reports an index out of range.
    if (name.empty()) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    LoadScene(name);
}

std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    CurrentImpl().loadRequests.push_back({name, op, false, nullptr});
    return op;
}

// The reference holds until the next load, when DoLoad destroys the loaded scenes.
Scene& GetActiveScene() {
    return *CurrentImpl().active;
}

Event<Scene&>& sceneLoaded() {
    return CurrentImpl().sceneLoaded;
}

}  // namespace SceneManager

namespace detail {
namespace {
// Visits an object's components, then its children, depth first. False means the visitor asked to
// stop, and it is passed up through each level. An inactive object returns true: its subtree is
// left out, but the search goes on.
bool VisitTree(GameObject* go, bool includeInactive, const std::function<bool(Component*)>& visit) {
    if (!includeInactive && !go->activeInHierarchy()) return true;
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (c->alive() && !visit(c)) return false;
    }
    for (size_t i = 0; i < go->childCount(); ++i)
        if (!VisitTree(go->child(i), includeInactive, visit)) return false;
    return true;
}
}  // namespace

void VisitComponents(bool includeInactive, const std::function<bool(Component*)>& visit) {
    if (!Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    // The scene pointers are copied so the walk does not iterate over the engine's own list while
    // visitors run. The persistent scene comes last.
    std::vector<Scene*> scenes;
    for (auto& s : impl.loaded)
        scenes.push_back(s.get());
    scenes.push_back(impl.persistent.get());
    for (Scene* s : scenes)
        for (size_t i = 0; i < s->rootCount(); ++i)
            if (!VisitTree(s->root(i), includeInactive, visit)) return;
}
}  // namespace detail

// ============================================================================
// TIME
// ============================================================================

namespace Time {
// Inside a fixed step this returns the step length, so the same movement code works in FixedUpdate
// and Update.
float deltaTime() {
    auto& i = CurrentImpl();
    return static_cast<float>(i.inFixed ? i.fixedDelta : i.delta);
}
float unscaledDeltaTime() {
    return static_cast<float>(CurrentImpl().unscaledDelta);
}
float time() {
    auto& i = CurrentImpl();
    return static_cast<float>(i.inFixed ? i.fixedTime : i.time);
}
float unscaledTime() {
    return static_cast<float>(CurrentImpl().unscaledTime);
}
float realtimeSinceStartup() {
    return static_cast<float>(CurrentImpl().realtime);
}
float fixedDeltaTime() {
    return CurrentImpl().fixedDelta;
}
void SetFixedDeltaTime(float seconds) {
    // Zero and negative lengths are ignored, because Frame takes no fixed steps unless the length
    // is positive.
    if (seconds > 0) CurrentImpl().fixedDelta = seconds;
}
float timeScale() {
    return CurrentImpl().timeScale;
}
void SetTimeScale(float scale) {
    // Negative scales become 0, so scaled time can stand still but not run backwards. The delta is
    // worked out at the start of a frame, so a change shows from the next one.
    CurrentImpl().timeScale = scale < 0 ? 0 : scale;
}
std::uint64_t frameCount() {
    return CurrentImpl().frame;
}
bool inFixedTimeStep() {
    return CurrentImpl().inFixed;
}
float maximumDeltaTime() {
    return CurrentImpl().config.maximumDeltaTime;
}
}  // namespace Time

// ============================================================================
// APPLICATION
// ============================================================================

namespace Application {
namespace {
// Set by the app before its engines exist; an engine made later starts from them,
// and a change made while an engine runs stays with that engine.
struct Folders {
    std::string data;
    std::string content = QUEN_SOURCE_CONTENT_DIR;
};
// The initialiser is run for its effect, before any engine is built by later code; the value
// itself is not read.
[[maybe_unused]] const bool g_foldersInherited = EngineLocals::InheritedByNewEngines<Folders>();
// Reads through the current locals, so the same call can give a different string once another
// engine becomes current.
std::string& DataPath() {
    return EngineLocal<Folders>().data;
}
std::string& ContentPathStore() {
    return EngineLocal<Folders>().content;
}
}  // namespace
bool isDebugBuild() {
    return QUEN_DEVELOPMENT != 0;
}
std::string rawVersion() {
    return QUEN_VERSION;
}
std::string productName() {
    return "Quenrith";
}
const std::string& persistentDataPath() {
    return DataPath();
}
void SetPersistentDataPath(std::string path) {
    DataPath() = std::move(path);
}
const std::string& contentPath() {
    return ContentPathStore();
}
void SetContentPath(std::string path) {
    ContentPathStore() = std::move(path);
}
void Quit() {
    if (Engine::HasCurrent()) Engine::Current().Quit();
}
}  // namespace Application

}  // namespace engine
