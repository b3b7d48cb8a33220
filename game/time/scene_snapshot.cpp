/*
 * Writes a level and the controllers around it into two byte streams and reads them back in the
 * same order. The layout first flattens the object trees into one array of parts. Take then goes
 * through the clock, mode, timers, level, panel, objects and physics world, and Restore follows it
 * step for step. One stream holds what decides play and is what Digest hashes; the other holds
 * what only shows. The code here writes no field names, so each write needs its read at the same
 * place.
 */
#include "game/time/scene_snapshot.h"

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/level.h"
#include "game/level/quenrith.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/dynamic_object_game.h"
#include "game/time/controller_time.h"
#include "game/time/save_data_time_line_object.h"
#include "game/time/timer_behaviour.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/snapshot.h"
#include "platform/tween.h"

namespace game {

using namespace engine;

SnapshotLayout::SnapshotLayout(Level& level) {
    // Walks the tree depth first with its own stack, so a parent comes before its children and the
    // tree fills one unbroken run of parts_. That is why two indices are enough to name an
    // object's parts.
    auto add = [this](GameObject& go, bool moving) {
        std::vector<GameObject*> stack{&go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            Part p{g, g == &go, moving, {}, {}, g->childCount()};
            for (size_t i = 0; i < g->componentCount(); ++i) {
                Component* c = g->componentAt(i);
                p.components.push_back(c);
                if (auto* a = dynamic_cast<Animator*>(c)) p.animators.push_back(a);
            }
            parts_.push_back(std::move(p));
            // Pushed last to first so that they pop first to last: children A, B, C come out as A
            // with its subtree, then B, then C.
            for (size_t i = g->childCount(); i-- > 0;)
                stack.push_back(g->child(i));
        }
    };
    for (const auto& ref : level.basicObjectGames) {
        BasicObjectGame* o = ref.get();
        size_t first = parts_.size();
        if (o) add(o->gameObject(), dynamic_cast<DynamicObjectGame*>(o) != nullptr);
        // A null entry is kept with an empty range, so that index i here stays index i in
        // basicObjectGames, as Restore expects.
        objects_.push_back({o, first, parts_.size()});
    }
    // Without a panel both bounds are equal and the loops over its parts do nothing.
    panelFirst_ = parts_.size();
    if (DeathPanelObjectGame* panel = level.deathPanel.get()) add(panel->gameObject(), false);
    panelEnd_ = parts_.size();
}

namespace {

// The state a tree holds besides its object: which parts are active and enabled, where
// each part stands, and its animators. The object's own placement and the animators of
// moving objects decide play; the rest only shows, and is left out without a `look`.
void SaveParts(const std::vector<SnapshotLayout::Part>& parts, size_t first, size_t end, StateWriter& play,
               StateWriter* look) {
    for (size_t i = first; i < end; ++i) {
        const SnapshotLayout::Part& p = parts[i];
        play.Put(p.go->activeSelf());
        for (Component* c : p.components)
            play.Put(c->enabled());
        if (StateWriter* place = p.root ? &play : look) {
            const Transform& t = p.go->transform();
            place->Put(t.localPosition());
            place->Put(t.localRotation());
            place->Put(t.localScale());
        }
        if (StateWriter* animation = p.moving ? &play : look)
            for (Animator* a : p.animators)
                a->SaveState(*animation);
    }
}

// Reads back what SaveParts wrote for the same range. Parts are changed as the loop goes, so a
// false result can leave the earlier ones already restored.
bool LoadParts(const std::vector<SnapshotLayout::Part>& parts, size_t first, size_t end, StateReader& play,
               StateReader& look) {
    for (size_t i = first; i < end && play.ok() && look.ok(); ++i) {
        const SnapshotLayout::Part& p = parts[i];
        GameObject& go = *p.go;
        // A layout of another shape than the scene's cannot say where the state goes.
        if (go.childCount() != p.children || go.componentCount() != p.components.size()) return false;
        bool active = play.Get<bool>();
        // The setters run only where the value differs, so a part that already matches is not
        // switched again.
        if (go.activeSelf() != active) go.SetActive(active);
        for (Component* c : p.components) {
            bool enabled = play.Get<bool>();
            if (c->enabled() != enabled) c->set_enabled(enabled);
        }
        // The flags must pick the same stream as in SaveParts. For a child of a moving object the
        // placement comes from `look`, but its animators come from `play`.
        StateReader& place = p.root ? play : look;
        Vector3 position = place.Get<Vector3>();
        Quaternion rotation = place.Get<Quaternion>();
        Vector3 scale = place.Get<Vector3>();
        Transform& t = go.transform();
        if (!(t.localPosition() == position)) t.SetLocalPosition(position);
        if (!(t.localRotation() == rotation)) t.SetLocalRotation(rotation);
        if (!(t.localScale() == scale)) t.SetLocalScale(scale);
        for (Animator* a : p.animators)
            a->LoadState(p.moving ? play : look);
    }
    return play.ok() && look.ok();
}

// Writing field by field keeps any padding bytes of the struct out of the stream that Digest
// hashes.
void PutClock(StateWriter& w, const Engine::Clock& c) {
    w.Put(c.unscaledDelta);
    w.Put(c.delta);
    w.Put(c.time);
    w.Put(c.unscaledTime);
    w.Put(c.fixedTime);
    w.Put(c.realtime);
    w.Put(c.accumulator);
    w.Put(c.timeScale);
    w.Put(c.fixedDelta);
    w.Put(c.frame);
}

// The fields must be read in the order PutClock writes them.
Engine::Clock GetClock(StateReader& r) {
    Engine::Clock c;
    r.Get(c.unscaledDelta);
    r.Get(c.delta);
    r.Get(c.time);
    r.Get(c.unscaledTime);
    r.Get(c.fixedTime);
    r.Get(c.realtime);
    r.Get(c.accumulator);
    r.Get(c.timeScale);
    r.Get(c.fixedDelta);
    r.Get(c.frame);
    return c;
}

}  // namespace

// Walks the trees anew for this one call; a caller that takes many snapshots saves the walk by
// keeping a layout.
void SceneSnapshot::Take(Level& level, ControllerTime& time) {
    Take(level, time, SnapshotLayout(level));
}

bool SceneSnapshot::Restore(Level& level, ControllerTime& time) const {
    return Restore(level, time, SnapshotLayout(level));
}

void SceneSnapshot::Take(Level& level, ControllerTime& time, const SnapshotLayout& layout, bool lookToo) {
    // The buffers are emptied first, so one snapshot object can be taken again and again.
    play_.clear();
    look_.clear();
    StateWriter play(play_), lookWriter(look_);
    StateWriter* look = lookToo ? &lookWriter : nullptr;
    PutClock(play, Engine::Current().clock());
    ControllerGameMode* mode = Quenrith::Instance()->ControllerGameMode();
    play.Put(mode ? mode->CurrentGameMode() : GameModeEnum::None);
    play.Put(GameManager::Instance()->CurrentStateGame());
    // The flag goes ahead of the state, so that Restore knows whether timer fields follow before
    // it reads them.
    play.Put(time.Timer() != nullptr);
    if (TimerBehaviour* timer = time.Timer()) timer->SaveState(play);
    play.Put(time.Recorder() != nullptr);
    if (SaveDataTimeLineObject* recorder = time.Recorder()) recorder->SaveState(play);
    level.SaveState(play);
    DeathPanelObjectGame* panel = level.deathPanel.get();
    // Stored apart from the panel's parts, because Restore closes the panel before it loads them.
    play.Put(panel && panel->gameObject().activeSelf());
    SaveParts(layout.parts_, layout.panelFirst_, layout.panelEnd_, play, look);
    play.Put(static_cast<std::uint32_t>(layout.objects_.size()));
    for (const SnapshotLayout::Object& o : layout.objects_) {
        play.Put(o.object != nullptr);
        if (!o.object) continue;
        o.object->SaveState(play, level.basicObjectGames);
        SaveParts(layout.parts_, o.firstPart, o.endPart, play, look);
    }
    if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->SaveState(play);
}

// An empty snapshot is refused before the scene is touched. After that each step takes effect at
// once, and a later failure does not undo it.
bool SceneSnapshot::Restore(Level& level, ControllerTime& time, const SnapshotLayout& layout) const {
    if (play_.empty()) return false;
    StateReader play(play_), look(look_);
    const Engine::Clock clock = GetClock(play);
    // The mode first: its change halts or resumes every object, which the objects'
    // own state then overwrites.
    GameModeEnum savedMode = play.Get<GameModeEnum>();
    StateGameEnum savedState = play.Get<StateGameEnum>();
    ControllerGameMode* mode = Quenrith::Instance()->ControllerGameMode();
    if (mode && mode->CurrentGameMode() != savedMode) mode->SetGameMode(savedMode);
    if (GameManager::Instance()->CurrentStateGame() != savedState)
        GameManager::Instance()->SetStateGame(savedState);
    // The clock was read first but is set only now, so that anything the mode and state changes do
    // to it is overwritten.
    Engine::Current().SetClock(clock);
    if (play.Get<bool>() != (time.Timer() != nullptr)) return false;
    if (TimerBehaviour* timer = time.Timer()) timer->LoadState(play);
    if (play.Get<bool>() != (time.Recorder() != nullptr)) return false;
    if (SaveDataTimeLineObject* recorder = time.Recorder()) recorder->LoadState(play);
    level.LoadState(play);
    // A panel dropped since goes away at once, and its pending end message with it.
    bool panelShown = play.Get<bool>();
    // LoadParts runs after this, so the panel's flags and placement end as saved, whatever
    // Deactivate did to them.
    if (DeathPanelObjectGame* panel = level.deathPanel.get())
        if (!panelShown && panel->gameObject().activeSelf()) {
            panel->Deactivate();
            Tween::Kill(&panel->transform());
        }
    if (!LoadParts(layout.parts_, layout.panelFirst_, layout.panelEnd_, play, look)) return false;
    // Stream, layout and level must agree on the count. The loop below indexes the level's list by
    // the layout's size, so this also keeps it in range.
    if (play.Get<std::uint32_t>() != layout.objects_.size() ||
        layout.objects_.size() != level.basicObjectGames.size())
        return false;
    for (size_t i = 0; i < layout.objects_.size(); ++i) {
        const SnapshotLayout::Object& o = layout.objects_[i];
        // Objects are compared by address, so a layout that lists other objects than the level
        // does is refused.
        if (play.Get<bool>() != (o.object != nullptr) || level.basicObjectGames[i].get() != o.object)
            return false;
        if (!o.object) continue;
        // The object's own load comes before its parts, so any flag, placement or animator it
        // changes still ends with the saved value.
        o.object->LoadState(play, level.basicObjectGames);
        if (!LoadParts(layout.parts_, o.firstPart, o.endPart, play, look)) return false;
    }
    // Loaded last, so that nothing done to the objects above can alter it afterwards.
    if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->LoadState(play);
    // Both streams must be used up exactly; bytes left over mean that more was saved than this
    // scene has read.
    return play.ok() && look.ok() && play.atEnd() && look.atEnd();
}

// Only play_ is hashed, so a moment gives the same digest whether or not its look was taken.
std::uint64_t SceneSnapshot::Digest() const {
    return HashBytes(play_.data(), play_.size());
}

}  // namespace game
