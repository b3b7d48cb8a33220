/*
 * Flattens a level into an ordered list of named numbers, then compares or hashes such lists.
 * CaptureLevelState walks the level's objects, its death panel and, when given, its time
 * controller, and a Picture appends the entries straight into the result. FirstDifference pairs
 * two lists by position, not by name, so the order in which entries are added is part of the
 * contract. HashOf depends on that order too, and a field added, renamed or moved here changes the
 * hashes.
 */
#include "game/play/level_state.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "game/level/level.h"
#include "game/objects/affect_state_object.h"
#include "game/objects/brick_object_game.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/objects/traffic_light_object_game.h"
#include "game/time/controller_time.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace game {

using namespace engine;

namespace {

using Kind = LevelStateEntry::Kind;

// Appends to a LevelState owned by the caller, which must outlive it. The Add overloads for
// vectors and rotations turn their value into a list of doubles and end in the first overload, so
// entries are built in one place.
class Picture {
public:
    explicit Picture(LevelState& out) : out_(out) {}
    void Add(const std::string& object, const std::string& field, std::vector<double> values,
             Kind kind = Kind::Exact) {
        out_.entries.push_back({object, field, std::move(values), kind});
    }
    void Add(const std::string& object, const std::string& field, Vector3 v, Kind kind = Kind::Exact) {
        Add(object, field, std::vector<double>{v.x, v.y, v.z}, kind);
    }
    // A rotation as a quaternion with w >= 0, so q and -q read the same.
    void Add(const std::string& object, const std::string& field, Quaternion q, Kind kind = Kind::Exact) {
        // Negating all four parts leaves the rotation unchanged: (0, 0, -0.6, -0.8) is stored as
        // (0, 0, 0.6, 0.8), the same as its opposite.
        double s = q.w < 0 ? -1 : 1;
        Add(object, field, std::vector<double>{s * q.x, s * q.y, s * q.z, s * q.w}, kind);
    }

    // Reads layer 0 only. An animator without a controller adds nothing, so gaining or losing a
    // controller shows up as a different number of entries.
    void Animator(const std::string& object, const std::string& prefix, engine::Animator& a) {
        auto ctrl = a.runtimeAnimatorController();
        if (!ctrl) return;
        AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
        Add(object, prefix + ".state", {static_cast<double>(info.shortNameHash)});
        Add(object, prefix + ".inTransition", {a.IsInTransition(0) ? 1.0 : 0.0});
        Add(object, prefix + ".normalizedTime", {info.normalizedTime}, Kind::Session);
        Add(object, prefix + ".speed", {a.speed}, Kind::Session);
        for (const auto& p : ctrl->parameters()) {
            // Float parameters keep their number; the other types are read through GetBool and
            // stored as 1 or 0.
            double v = p.type == AnimatorControllerParameterType::Float ? a.GetFloat(p.name)
                                                                        : (a.GetBool(p.name) ? 1.0 : 0.0);
            Add(object, prefix + "." + p.name, {v});
        }
        // The parts the clips move, where they stand now. What the state (or a cross-fade)
        // animates now depends on its clip time; every other part must be at rest.
        std::vector<char> movedNow(ctrl->targets().size(), 0);
        // Both the current state and the one being faded to are looked up, since either clip can
        // move a part during a cross-fade. A zero hash, an unknown state or a state without a clip
        // marks nothing. Each curve's target is an index into the controller's targets, the same
        // index the loop below uses.
        for (int hash : {info.shortNameHash, a.GetNextAnimatorStateInfo(0).shortNameHash}) {
            int state = hash ? ctrl->FindState(hash) : -1;
            int clip = state >= 0 ? ctrl->states()[state].clip : -1;
            if (clip >= 0)
                for (const auto& curve : ctrl->clips()[clip].curves)
                    movedNow[curve.target] = 1;
        }
        for (size_t i = 0; i < ctrl->targets().size(); ++i) {
            const auto& target = ctrl->targets()[i];
            // A colour has no place in the transform, so only position, scale and rotation targets
            // go on. An empty path stands for the animator's own transform, and a path that finds
            // no child is skipped.
            if (target.kind == RuntimeAnimatorController::TargetKind::MaterialColor) continue;
            Transform* t = target.path.empty() ? &a.transform() : a.transform().Find(target.path);
            if (!t) continue;
            // If the current clip moves targets 0 and 2 of three, those two become Session and
            // target 1 becomes Pose, so only target 1 is compared later.
            const Kind kind = movedNow[i] ? Kind::Session : Kind::Pose;
            std::string part = prefix + " part " + (target.path.empty() ? "." : target.path);
            if (target.kind == RuntimeAnimatorController::TargetKind::LocalPosition)
                Add(object, part + ".localPosition", t->localPosition(), kind);
            else if (target.kind == RuntimeAnimatorController::TargetKind::LocalScale)
                Add(object, part + ".localScale", t->localScale(), kind);
            else
                Add(object, part + ".localRotation", t->localRotation(), kind);
        }
    }

    // The casts are independent tests, not alternatives: an object gets the entries of each type
    // it matches, after the placement common to them all. Entries carry the scene name alone, so
    // objects sharing a name are told apart only by their position in the list.
    void Object(const BasicObjectGame& o) {
        const std::string name = o.gameObject().name();
        const Transform& t = o.transform();
        Add(name, "active", {o.gameObject().activeInHierarchy() ? 1.0 : 0.0});
        Add(name, "position", t.position());
        Add(name, "rotation", t.rotation());
        if (auto* d = dynamic_cast<const DynamicObjectGame*>(&o)) {
            Add(name, "CurrentWaypoint", {static_cast<double>(d->CurrentWaypoint())});
            Add(name, "CurrentTimePath", {d->CurrentTimePath()});
            Add(name, "CurrentTimerWait", {d->CurrentTimerWait()});
            Add(name, "timerWaitToStart", {d->TimerWaitToStart()});
            Add(name, "CurrentSpeed", {d->CurrentSpeed()});
            Add(name, "CurrentStateObject", {static_cast<double>(d->CurrentStateObject())});
            Add(name, "startPosition", d->StartPosition());
            Add(name, "endPosition", d->EndPosition());
            Add(name, "endPath", {d->EndPath() ? 1.0 : 0.0});
        }
        if (auto* s = dynamic_cast<const StaticObjectGame*>(&o)) {
            Add(name, "CurrentStateObject", {static_cast<double>(s->CurrentStateObject())});
            Add(name, "CurrentTimer", {s->CurrentTimer()});
        }
        if (auto* i = dynamic_cast<const IAffectStateObject*>(&o))
            Add(name, "CurrentEffect", {static_cast<double>(i->CurrentEffect())});
        if (auto* b = dynamic_cast<const BrickObjectGame*>(&o)) {
            Add(name, "CurrentEffect", {static_cast<double>(b->CurrentEffect())});
            if (const Collider* c = b->colliderDeath.get())
                Add(name, "colliderDeath", {c->enabled() ? 1.0 : 0.0});
        }
        if (auto* p = dynamic_cast<const PeopleObjectGame*>(&o))
            Add(name, "isReversMove", {p->IsReversMove() ? 1.0 : 0.0});
        if (auto* l = dynamic_cast<const TrafficLightObjectGame*>(&o)) {
            Add(name, "carsInside", {static_cast<double>(l->EnterObjects().size())});
            // The index in the name is that of the light in the list, so a light without an
            // animator leaves a gap: head0 and head2 when the second has none.
            for (size_t h = 0; h < l->trafficLights.size(); ++h)
                if (engine::Animator* a = l->trafficLights[h].animator.get())
                    Animator(name, "head" + std::to_string(h), *a);
        }
        if (engine::Animator* a = o.gameObject().GetComponent<engine::Animator>())
            Animator(name, "animator", *a);
        // Only the number of recorded keyframes is kept, not their contents.
        if (const BaseRecordInfoObjectGame* r = o.RecordInfoBase())
            Add(name, "keyframes", {static_cast<double>(r->InfoKeyframes.size())});
    }

private:
    LevelState& out_;
};

// Formats for the difference message with six significant digits: one number stands bare as 3,
// several are bracketed as (1 2.5 0).
std::string Values(const std::vector<double>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? " " : "") + fmt::format("{:.6g}", v[i]);
    return s.size() > 1 && v.size() > 1 ? "(" + s + ")" : s;
}

}  // namespace

LevelState CaptureLevelState(const Level& level, const ControllerTime* time) {
    LevelState state;
    Picture picture(state);
    // Empty references are skipped without a placeholder, so an object that disappears between two
    // pictures changes the count.
    for (const auto& ref : level.basicObjectGames)
        if (const BasicObjectGame* o = ref.get()) picture.Object(*o);
    if (const DeathPanelObjectGame* panel = level.deathPanel.get())
        // It flies off on its own after a rewind has begun: presentation, not scene.
        picture.Add("", "deathPanel.active", {panel->gameObject().activeInHierarchy() ? 1.0 : 0.0},
                    Kind::Session);
    // Pictures taken with and without the time controller have different lengths and never compare
    // as equal. The timer and the recorder are each optional within it.
    if (time) {
        picture.Add("", "timer", {time->CurrentTime()});
        if (const TimerBehaviour* t = time->Timer()) {
            picture.Add("", "timer.target", {t->LastCurrentTime()});
            picture.Add("", "timer.ended", {t->IsTimerEnd() ? 1.0 : 0.0});
        }
        if (const SaveDataTimeLineObject* r = time->Recorder()) {
            picture.Add("", "recorder.timeLine", {static_cast<double>(r->TimeLine().size())});
            picture.Add("", "recorder.frameCounter", {static_cast<double>(r->FrameCounter())});
            picture.Add("", "recorder.reverseCounter", {static_cast<double>(r->ReverseCounter())});
            picture.Add("", "recorder.firstRun", {r->FirstRun() ? 1.0 : 0.0});
        }
    }
    return state;
}

std::string FirstDifference(const LevelState& start, const LevelState& now) {
    auto label = [](const LevelStateEntry& e) { return (e.object.empty() ? "" : e.object + ".") + e.field; };
    // Pairing by index needs equal lengths, so a mismatch ends the comparison here and the
    // indexing of the second list below stays in range.
    if (start.entries.size() != now.entries.size())
        return fmt::format("{} values at the start, {} now", start.entries.size(), now.entries.size());
    for (size_t i = 0; i < start.entries.size(); ++i) {
        const LevelStateEntry& a = start.entries[i];
        const LevelStateEntry& b = now.entries[i];
        // Names are checked before the Session skip, so even entries whose values are ignored must
        // line up.
        if (a.object != b.object || a.field != b.field)
            return label(a) + " at the start, " + label(b) + " now";
        if (a.kind == Kind::Session) continue;
        // The kind recorded at the start decides, whatever kind the later entry has. Exact still
        // allows 0.0001 for float rounding: 2.00005 against 2 passes, 2.001 does not. A NaN fails
        // the test even against another NaN, because comparisons with NaN are false.
        const double tolerance = a.kind == Kind::Pose ? 1e-3 : 1e-4;
        bool same = a.values.size() == b.values.size();
        for (size_t k = 0; same && k < a.values.size(); ++k)
            same = std::fabs(a.values[k] - b.values[k]) <= tolerance;
        if (!same) return label(a) + ": " + Values(a.values) + " at the start, " + Values(b.values) + " now";
    }
    return {};
}

// FNV-1a over the names and rounded values. The kind itself is not mixed in.
std::uint64_t HashOf(const LevelState& state) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    for (const LevelStateEntry& e : state.entries) {
        mix(e.object.data(), e.object.size());
        mix(e.field.data(), e.field.size());
        for (double v : e.values) {
            // 1.234567 becomes 123457. Below 1e12 the scaled value stays under 1e17 and fits 64
            // bits; larger values, infinities and NaN all share the minimum integer, since llround
            // has no defined result for what it cannot represent.
            const std::int64_t q = std::isfinite(v) && std::fabs(v) < 1e12
                                       ? std::llround(v * 1e5)
                                       : std::numeric_limits<std::int64_t>::min();
            mix(&q, sizeof q);
        }
    }
    return h;
}

}  // namespace game
