// The physics world: registration of bodies and colliders, the step (moves,
// broad phase, exact tests, overlap diff) and the trigger dispatch.
//
// Sections: registration | step | proxies | broad phase | events | raycasts.
#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/physics/shapes.h"
#include "platform/snapshot.h"

namespace engine {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
bool IsStatic(int list) {
    return list >= 2 && list < 4;
}
}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    // The engine destroys every object before its systems; anything still
    // registered only forgets this world.
    for (Collider* c : all_) {
        c->world_ = nullptr;
        c->list_ = kNoList;
    }
    for (Rigidbody* rb : bodies_) {
        rb->world_ = nullptr;
        rb->pendingSlot_ = -1;
    }
}

// ============================================================================
// REGISTRATION
// ============================================================================

void PhysicsWorld::Register(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    ++c->generation_;
    c->body_ = nullptr;
    c->chain_.clear();
    c->list_ = kIncoming;
    c->slot_ = static_cast<std::int32_t>(incoming_.size());
    incoming_.push_back(c);
    c->allSlot_ = static_cast<std::int32_t>(all_.size());
    all_.push_back(c);
}

// Removal is immediate and safe at any time, trigger handlers included: the
// lists are not walked while events go out, and pending events hold checked
// references plus the registration generation they were found under.
void PhysicsWorld::Unregister(Collider* c) {
    if (c->world_ != this) return;
    if (c->list_ == kIncoming) {
        incoming_[c->slot_] = nullptr;
    } else if (c->list_ < kListCount) {
        lists_[c->list_][c->slot_].collider = nullptr;
        if (IsStatic(c->list_)) staticDirty_[c->list_] = true;
    }
    Collider* last = all_.back();
    all_[c->allSlot_] = last;
    last->allSlot_ = c->allSlot_;
    all_.pop_back();
    // The overlaps end without exit events.
    overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(),
                                   [c](const Pair& p) { return p.a == c || p.b == c; }),
                    overlaps_.end());
    c->world_ = nullptr;
    c->list_ = kNoList;
    c->slot_ = -1;
    c->allSlot_ = -1;
    c->body_ = nullptr;
    c->chain_.clear();
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->world_ == this) return;
    rb->world_ = this;
    rb->bodySlot_ = static_cast<std::int32_t>(bodies_.size());
    bodies_.push_back(rb);
    bodyOf_.try_emplace(&rb->gameObject(), rb);
    ++bodyEpoch_;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    Rigidbody* last = bodies_.back();
    bodies_[rb->bodySlot_] = last;
    last->bodySlot_ = rb->bodySlot_;
    bodies_.pop_back();
    const GameObject* go = &rb->gameObject();
    auto it = bodyOf_.find(go);
    if (it != bodyOf_.end() && it->second == rb) {
        bodyOf_.erase(it);
        for (size_t i = 0; i < go->componentCount(); ++i) {
            auto* other = dynamic_cast<Rigidbody*>(go->componentAt(i));
            if (other && other != rb && other->world_ == this) {
                bodyOf_.emplace(go, other);
                break;
            }
        }
    }
    if (rb->pendingSlot_ >= 0) pending_[rb->pendingSlot_] = nullptr;
    rb->pendingSlot_ = -1;
    rb->bodySlot_ = -1;
    rb->movePending_ = rb->rotatePending_ = false;
    rb->world_ = nullptr;
    ++bodyEpoch_;
}

void PhysicsWorld::RequestMove(Rigidbody* rb) {
    if (rb->pendingSlot_ >= 0) return;
    rb->pendingSlot_ = static_cast<std::int32_t>(pending_.size());
    pending_.push_back(rb);
}

void PhysicsWorld::OnComponentDestroyed(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c))
        Unregister(col);
    else if (auto* rb = dynamic_cast<Rigidbody*>(c))
        RemoveBody(rb);
}

// ============================================================================
// STEP
// ============================================================================

void PhysicsWorld::Step() {
    if (dispatching_ || stepping_) {
        Debug::LogError(
            "PhysicsWorld::Step called from a trigger handler; skipped (handlers run inside the step, "
            "their changes take effect at the next one)");
        return;
    }
    stepping_ = true;
    ++stats_.steps;
    ApplyMoves();
    RefreshProxies();
    FindOverlaps();
    stepping_ = false;
    DiffAndDispatch();
}

void PhysicsWorld::ApplyMoves() {
    // No game code runs here, so the list cannot change under the loop.
    for (Rigidbody* rb : pending_) {
        if (!rb) continue;
        rb->pendingSlot_ = -1;
        Transform& t = rb->transform();
        if (rb->movePending_ && rb->rotatePending_)
            t.SetPositionAndRotation(rb->targetPosition_, rb->targetRotation_);
        else if (rb->movePending_)
            t.SetPosition(rb->targetPosition_);
        else if (rb->rotatePending_)
            t.SetRotation(rb->targetRotation_);
        rb->movePending_ = rb->rotatePending_ = false;
    }
    pending_.clear();
}

// ============================================================================
// PROXIES
// ============================================================================

// The nearest counting body on this object or a parent, and the objects up to
// it, so that a later step can see cheaply whether the chain still holds.
void PhysicsWorld::Resolve(Collider* c) {
    c->chain_.clear();
    c->body_ = nullptr;
    for (const GameObject* g = &c->gameObject(); g; g = g->parent()) {
        c->chain_.push_back(g);
        auto it = bodyOf_.find(g);
        if (it != bodyOf_.end()) {
            c->body_ = it->second;
            return;
        }
    }
    c->chain_.clear();
}

// Bodies coming or going bump the epoch and re-resolve everything; what is
// left is re-parenting, which shows as a changed chain of parents.
bool PhysicsWorld::ChainValid(const Collider* c) const {
    if (c->chain_.size() == 1) return true;  // the body is on the collider's own object
    if (c->chain_.empty()) return false;
    const GameObject* g = &c->gameObject();
    for (const GameObject* expected : c->chain_) {
        if (g != expected) return false;
        g = g->parent();
    }
    return true;
}

PhysicsWorld::List PhysicsWorld::ListFor(const Collider* c) const {
    if (c->body_) return c->isTrigger ? kDynamicTrigger : kDynamicSolid;
    return c->isTrigger ? kStaticTrigger : kStaticSolid;
}

void PhysicsWorld::UpdateProxy(Proxy& p, Collider* c) {
    detail::ShapeBuilder::Build(*c, c->shape_);
    p.collider = c;
    p.body = c->body_;
    bool ok = c->shape_.valid;
    if (ok) {
        physics::Aabb b = physics::BoundsOf(c->shape_);
        for (int i = 0; i < 3; ++i) {
            p.lo[i] = b.lo[i];
            p.hi[i] = b.hi[i];
            if (std::isnan(p.lo[i]) || std::isnan(p.hi[i])) ok = false;
        }
    }
    if (!ok) {
        // An empty box: sorts last and overlaps nothing.
        c->shape_.valid = false;
        for (int i = 0; i < 3; ++i) {
            p.lo[i] = kInf;
            p.hi[i] = -kInf;
        }
    }
}

void PhysicsWorld::Insert(Collider* c, List l) {
    Proxy p{};
    UpdateProxy(p, c);
    c->stamp_ = c->transform().changeStamp();
    c->settings_ = c->Settings();
    if (IsStatic(l)) staticDirty_[l] = true;
    c->list_ = l;
    c->slot_ = static_cast<std::int32_t>(lists_[l].size());
    lists_[l].push_back(p);
}

void PhysicsWorld::RefreshProxies() {
    const bool epochChanged = bodyEpoch_ != resolvedEpoch_;
    resolvedEpoch_ = bodyEpoch_;
    moved_.clear();

    // Bodies' colliders: re-bounded when their transform or settings changed, which for
    // most of them is every step (a body standing still keeps its shape).
    for (List l : {kDynamicTrigger, kDynamicSolid}) {
        auto& v = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r) {
            Collider* c = v[r].collider;
            if (!c) continue;
            if (epochChanged || !ChainValid(c)) Resolve(c);
            if (ListFor(c) != l) {
                moved_.push_back(c);
                continue;
            }
            if (w != r) v[w] = v[r];
            const std::uint64_t stamp = c->transform().changeStamp();
            detail::ShapeSettings settings = c->Settings();
            if (stamp != c->stamp_ || !(settings == c->settings_)) {
                UpdateProxy(v[w], c);
                c->stamp_ = stamp;
                c->settings_ = settings;
            } else {
                v[w].body = c->body_;
            }
            ++w;
        }
        v.resize(w);
    }

    // Static colliders: re-bounded only when their transform or settings changed.
    for (List l : {kStaticTrigger, kStaticSolid}) {
        auto& v = lists_[l];
        for (Proxy& p : v) {
            Collider* c = p.collider;
            if (!c) continue;
            const std::uint64_t stamp = c->transform().changeStamp();
            const bool movedNow = stamp != c->stamp_;
            if (epochChanged || movedNow) Resolve(c);
            if (ListFor(c) != l) {
                p.collider = nullptr;
                staticDirty_[l] = true;
                moved_.push_back(c);
                continue;
            }
            detail::ShapeSettings settings = c->Settings();
            if (movedNow || !(settings == c->settings_)) {
                UpdateProxy(p, c);
                c->stamp_ = stamp;
                c->settings_ = settings;
                staticDirty_[l] = true;
                ++stats_.staticShapeUpdates;
            }
        }
    }

    for (Collider* c : incoming_) {
        if (!c) continue;
        Resolve(c);
        moved_.push_back(c);
    }
    incoming_.clear();
    for (Collider* c : moved_)
        Insert(c, ListFor(c));
    moved_.clear();

    // Sweep along the axis on which the bodies spread most; switching needs a
    // clear margin so that the order stays warm from step to step.
    double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
    size_t n = 0;
    for (List l : {kDynamicTrigger, kDynamicSolid})
        for (const Proxy& p : lists_[l]) {
            if (!(p.lo[0] <= p.hi[0])) continue;  // no valid shape
            for (int i = 0; i < 3; ++i) {
                double m = 0.5 * (static_cast<double>(p.lo[i]) + p.hi[i]);
                sum[i] += m;
                sumSq[i] += m * m;
            }
            ++n;
        }
    bool full = false;
    if (n >= 2) {
        double var[3];
        for (int i = 0; i < 3; ++i)
            var[i] = sumSq[i] / n - (sum[i] / n) * (sum[i] / n);
        int best = axis_;
        for (int i = 0; i < 3; ++i)
            if (var[i] > var[best]) best = i;
        if (best != axis_ && var[best] > 1.5 * var[axis_] + 1e-9) {
            axis_ = best;
            ++stats_.axisChanges;
            full = true;
        }
    }
    for (List l : {kDynamicTrigger, kDynamicSolid})
        SortList(l, full);
    for (List l : {kStaticTrigger, kStaticSolid})
        if (full || staticDirty_[l]) {
            SortList(l, full);
            ++stats_.staticSorts;
        }
}

void PhysicsWorld::SortList(List l, bool full) {
    auto& v = lists_[l];
    const int ax = axis_;
    if (IsStatic(l)) {
        v.erase(std::remove_if(v.begin(), v.end(), [](const Proxy& p) { return p.collider == nullptr; }),
                v.end());
        staticDirty_[l] = false;
    }
    auto less = [ax](const Proxy& a, const Proxy& b) { return a.lo[ax] < b.lo[ax]; };
    if (full) {
        std::sort(v.begin(), v.end(), less);
    } else {
        // Bodies move a little per step and statics rarely, so last step's order
        // is nearly sorted; new entries at the end or a scene that shuffles fall
        // back to a full sort.
        const size_t limit = 8 * v.size() + 64;
        size_t shifts = 0;
        for (size_t i = 1; i < v.size(); ++i) {
            if (!less(v[i], v[i - 1])) continue;
            Proxy x = v[i];
            size_t j = i;
            while (j > 0 && less(x, v[j - 1])) {
                v[j] = v[j - 1];
                --j;
                ++shifts;
            }
            v[j] = x;
            if (shifts > limit) {
                std::sort(v.begin(), v.end(), less);
                break;
            }
        }
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i].collider->slot_ = static_cast<std::int32_t>(i);
}

// ============================================================================
// BROAD PHASE
// ============================================================================

// Pairs that can report: trigger bodies against everything, solid bodies
// against static triggers, and static triggers' solid counterparts. Solid
// against solid never reports, nor static against static.
void PhysicsWorld::FindOverlaps() {
    found_.clear();
    SweepSelf(lists_[kDynamicTrigger]);
    SweepTwo<true>(lists_[kDynamicTrigger], lists_[kDynamicSolid]);
    SweepTwo<false>(lists_[kDynamicTrigger], lists_[kStaticTrigger]);
    SweepTwo<false>(lists_[kDynamicSolid], lists_[kStaticTrigger]);
    SweepTwo<false>(lists_[kDynamicTrigger], lists_[kStaticSolid]);
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
}

void PhysicsWorld::SweepSelf(const std::vector<Proxy>& a) {
    const int ax = axis_;
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        const float hi = a[i].hi[ax];
        for (size_t j = i + 1; j < n && a[j].lo[ax] <= hi; ++j)
            if (a[i].body != a[j].body) TestPair(a[i], a[j]);
    }
}

// Both lists are sorted by their low bound on the axis. A pair overlapping on
// the axis is found once: from `a` when b starts within a, from `b` when a
// starts (strictly) within b.
template <bool SameBodyCheck>
void PhysicsWorld::SweepTwo(const std::vector<Proxy>& a, const std::vector<Proxy>& b) {
    const int ax = axis_;
    const size_t na = a.size(), nb = b.size();
    if (na == 0 || nb == 0) return;
    size_t j0 = 0;
    for (size_t i = 0; i < na; ++i) {
        const float lo = a[i].lo[ax], hi = a[i].hi[ax];
        while (j0 < nb && b[j0].lo[ax] < lo)
            ++j0;
        for (size_t j = j0; j < nb && b[j].lo[ax] <= hi; ++j) {
            if (SameBodyCheck && a[i].body == b[j].body) continue;
            TestPair(a[i], b[j]);
        }
    }
    size_t i0 = 0;
    for (size_t j = 0; j < nb; ++j) {
        const float lo = b[j].lo[ax], hi = b[j].hi[ax];
        while (i0 < na && a[i0].lo[ax] <= lo)
            ++i0;
        for (size_t i = i0; i < na && a[i].lo[ax] <= hi; ++i) {
            if (SameBodyCheck && a[i].body == b[j].body) continue;
            TestPair(a[i], b[j]);
        }
    }
}

void PhysicsWorld::TestPair(const Proxy& a, const Proxy& b) {
    for (int i = 0; i < 3; ++i)
        if (a.lo[i] > b.hi[i] || b.lo[i] > a.hi[i]) return;
    ++stats_.narrowTests;
    if (!physics::Overlap(a.collider->shape_, b.collider->shape_)) return;
    std::int64_t ia = a.collider->instanceId(), ib = b.collider->instanceId();
    if (ia < ib)
        found_.push_back(Pair{ia, ib, a.collider, b.collider});
    else
        found_.push_back(Pair{ib, ia, b.collider, a.collider});
}

// ============================================================================
// EVENTS
// ============================================================================

void PhysicsWorld::DiffAndDispatch() {
    events_.clear();
    auto makeEvent = [](bool enter, const Pair& p) {
        return Event{enter, Ref<Collider>(p.a), Ref<Collider>(p.b), p.a->generation_, p.b->generation_};
    };
    // Exits first, then enters; both in pair order.
    size_t i = 0, j = 0;
    while (i < overlaps_.size() || j < found_.size()) {
        if (j == found_.size() || (i < overlaps_.size() && overlaps_[i] < found_[j])) {
            events_.push_back(makeEvent(false, overlaps_[i]));
            ++i;
        } else if (i == overlaps_.size() || found_[j] < overlaps_[i]) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    const size_t exits = events_.size();
    i = j = 0;
    while (j < found_.size()) {
        if (i < overlaps_.size() && overlaps_[i] < found_[j]) {
            ++i;
        } else if (i < overlaps_.size() && overlaps_[i] == found_[j]) {
            ++i;
            ++j;
        } else {
            events_.push_back(makeEvent(true, found_[j]));
            ++j;
        }
    }
    stats_.exits += exits;
    stats_.enters += events_.size() - exits;
    overlaps_.swap(found_);
    found_.clear();
    DispatchEvents();
}

void PhysicsWorld::EndAllOverlaps() {
    if (dispatching_ || stepping_) {
        Debug::LogError("PhysicsWorld::EndAllOverlaps called from a trigger handler; skipped");
        return;
    }
    events_.clear();
    for (const Pair& p : overlaps_)
        events_.push_back(
            Event{false, Ref<Collider>(p.a), Ref<Collider>(p.b), p.a->generation_, p.b->generation_});
    stats_.exits += events_.size();
    overlaps_.clear();
    DispatchEvents();
}

void PhysicsWorld::DispatchEvents() {
    if (events_.empty()) return;
    dispatching_ = true;
    // Handlers cannot add to events_ (a nested step is refused), so indices stay valid.
    for (size_t k = 0; k < events_.size(); ++k) {
        const Event& ev = events_[k];
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        // Dropped when either side was disabled, destroyed or re-enabled by an earlier handler.
        if (a->world_ != this || b->world_ != this || a->generation_ != ev.genA || b->generation_ != ev.genB)
            continue;
        Deliver(a, b, ev.enter);
        // An event that has begun reaches both sides, unless a side is gone.
        a = ev.a.get();
        b = ev.b.get();
        if (a && b) Deliver(b, a, ev.enter);
    }
    dispatching_ = false;
    events_.clear();
}

// Only the collider's own object hears it, not the body's object when the
// collider sits on a child: a child volume (a car's queueing zone) has a handler
// of its own and must not count as the body's own volume.
void PhysicsWorld::Deliver(Collider* self, Collider* other, bool enter) {
    receivers_.clear();
    GameObject& own = self->gameObject();
    for (size_t i = 0; i < own.componentCount(); ++i) {
        Component* c = own.componentAt(i);
        if (c->alive()) receivers_.push_back(Receiver{c, c->token()});
    }
    const std::shared_ptr<LifeToken> otherAlive = other->token();
    // Receivers are listed first, with their liveness, because handlers may add or
    // destroy components and objects. Only Deliver uses the list, and it cannot be
    // re-entered: a step asked for by a handler is refused.
    for (const Receiver& r : receivers_) {
        if (!otherAlive->alive) break;
        if (!r.token->alive || !r.c->isActiveAndEnabled()) continue;
        if (enter)
            r.c->OnTriggerEnter(*other);
        else
            r.c->OnTriggerExit(*other);
    }
    receivers_.clear();
}

void PhysicsWorld::SaveState(StateWriter& w) const {
    w.Put(static_cast<std::uint32_t>(overlaps_.size()));
    for (const Pair& p : overlaps_) {
        w.Put(p.idA);
        w.Put(p.idB);
    }
    std::uint32_t moving = 0;
    for (const Rigidbody* rb : pending_)
        if (rb) ++moving;
    w.Put(moving);
    for (const Rigidbody* rb : pending_) {
        if (!rb) continue;
        w.Put(rb->instanceId());
        w.Put(rb->movePending_);
        w.Put(rb->targetPosition_);
        w.Put(rb->rotatePending_);
        w.Put(rb->targetRotation_);
    }
}

void PhysicsWorld::LoadState(StateReader& r) {
    std::unordered_map<std::int64_t, Collider*> byId;
    for (Collider* c : all_)
        byId.emplace(c->instanceId(), c);
    std::uint32_t n = r.Get<std::uint32_t>();
    std::vector<Pair> pairs;
    pairs.reserve(n);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        Pair p{r.Get<std::int64_t>(), r.Get<std::int64_t>(), nullptr, nullptr};
        auto a = byId.find(p.idA), b = byId.find(p.idB);
        if (a == byId.end() || b == byId.end()) {
            r.Fail();
            return;
        }
        p.a = a->second;
        p.b = b->second;
        pairs.push_back(p);
    }
    overlaps_ = std::move(pairs);
    for (Rigidbody* rb : pending_)
        if (rb) {
            rb->pendingSlot_ = -1;
            rb->movePending_ = rb->rotatePending_ = false;
        }
    pending_.clear();
    std::unordered_map<std::int64_t, Rigidbody*> bodies;
    for (Rigidbody* rb : bodies_)
        bodies.emplace(rb->instanceId(), rb);
    std::uint32_t moving = r.Get<std::uint32_t>();
    for (std::uint32_t i = 0; i < moving && r.ok(); ++i) {
        auto it = bodies.find(r.Get<std::int64_t>());
        if (it == bodies.end()) {
            r.Fail();
            return;
        }
        Rigidbody* rb = it->second;
        r.Get(rb->movePending_);
        r.Get(rb->targetPosition_);
        r.Get(rb->rotatePending_);
        r.Get(rb->targetRotation_);
        RequestMove(rb);
    }
}

bool PhysicsWorld::IsOverlapping(const Collider& a, const Collider& b) const {
    std::int64_t ia = a.instanceId(), ib = b.instanceId();
    if (ia > ib) std::swap(ia, ib);
    Pair key{ia, ib, nullptr, nullptr};
    return std::binary_search(overlaps_.begin(), overlaps_.end(), key);
}

// ============================================================================
// RAYCASTS
// ============================================================================

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance) const {
    std::vector<RaycastHit> hits;
    Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance >= 0) || !std::isfinite(ray.origin.x) ||
        !std::isfinite(ray.origin.y) || !std::isfinite(ray.origin.z))
        return hits;
    Ray unit{ray.origin, dir};
    for (Collider* c : all_) {
        detail::WorldShape s = ComputeWorldShape(*c);
        if (!s.valid) continue;
        physics::Aabb b = physics::BoundsOf(s);
        Bounds box{(b.lo + b.hi) * 0.5f, (b.hi - b.lo) * 0.5f};
        float boxT;
        if (!box.IntersectRay(unit, boxT) || boxT > maxDistance) continue;
        float t;
        Vector3 n;
        if (!physics::RaycastShape(s, ray.origin, dir, maxDistance, t, n)) continue;
        hits.push_back(RaycastHit{c, ray.origin + dir * t, n, t});
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->instanceId() < y.collider->instanceId();
    });
    return hits;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace engine
