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

namespace {

// The state an object's tree holds besides the object itself: which parts are active
// and enabled, where each part stands, and its animators. The object's own placement
// and the animators of moving objects decide play; the rest only shows.
void SaveTree(GameObject& go, bool root, bool moving, StateWriter& play, StateWriter& look) {
    play.Put(go.activeSelf());
    for (size_t i = 0; i < go.componentCount(); ++i)
        play.Put(go.componentAt(i)->enabled());
    StateWriter& place = root ? play : look;
    const Transform& t = go.transform();
    place.Put(t.localPosition());
    place.Put(t.localRotation());
    place.Put(t.localScale());
    for (size_t i = 0; i < go.componentCount(); ++i)
        if (auto* a = dynamic_cast<Animator*>(go.componentAt(i))) a->SaveState(moving ? play : look);
    play.Put(static_cast<std::uint32_t>(go.childCount()));
    for (size_t i = 0; i < go.childCount(); ++i)
        SaveTree(*go.child(i), false, moving, play, look);
}

void LoadTree(GameObject& go, bool root, bool moving, StateReader& play, StateReader& look) {
    bool active = play.Get<bool>();
    if (go.activeSelf() != active) go.SetActive(active);
    for (size_t i = 0; i < go.componentCount(); ++i) {
        bool enabled = play.Get<bool>();
        Component* c = go.componentAt(i);
        if (c->enabled() != enabled) c->set_enabled(enabled);
    }
    StateReader& place = root ? play : look;
    Vector3 position = place.Get<Vector3>();
    Quaternion rotation = place.Get<Quaternion>();
    Vector3 scale = place.Get<Vector3>();
    Transform& t = go.transform();
    if (!(t.localPosition() == position)) t.SetLocalPosition(position);
    if (!(t.localRotation() == rotation)) t.SetLocalRotation(rotation);
    if (!(t.localScale() == scale)) t.SetLocalScale(scale);
    for (size_t i = 0; i < go.componentCount(); ++i)
        if (auto* a = dynamic_cast<Animator*>(go.componentAt(i))) a->LoadState(moving ? play : look);
    if (play.Get<std::uint32_t>() != go.childCount()) {
        play.Fail();
        return;
    }
    for (size_t i = 0; i < go.childCount() && play.ok(); ++i)
        LoadTree(*go.child(i), false, moving, play, look);
}

}  // namespace

void SceneSnapshot::Take(Level& level, ControllerTime& time) {
    play_.clear();
    look_.clear();
    StateWriter play(play_), look(look_);
    const Engine::Clock clock = Engine::Current().clock();
    play.Put(clock.unscaledDelta);
    play.Put(clock.delta);
    play.Put(clock.time);
    play.Put(clock.unscaledTime);
    play.Put(clock.fixedTime);
    play.Put(clock.realtime);
    play.Put(clock.accumulator);
    play.Put(clock.timeScale);
    play.Put(clock.fixedDelta);
    play.Put(clock.frame);
    ControllerGameMode* mode = Quenrith::Instance()->ControllerGameMode();
    play.Put(mode ? mode->CurrentGameMode() : GameModeEnum::None);
    play.Put(GameManager::Instance()->CurrentStateGame());
    play.Put(time.Timer() != nullptr);
    if (TimerBehaviour* timer = time.Timer()) timer->SaveState(play);
    play.Put(time.Recorder() != nullptr);
    if (SaveDataTimeLineObject* recorder = time.Recorder()) recorder->SaveState(play);
    level.SaveState(play);
    DeathPanelObjectGame* panel = level.deathPanel.get();
    play.Put(panel && panel->gameObject().activeSelf());
    if (panel) SaveTree(panel->gameObject(), false, false, play, look);
    play.Put(static_cast<std::uint32_t>(level.basicObjectGames.size()));
    for (const auto& ref : level.basicObjectGames) {
        BasicObjectGame* o = ref.get();
        play.Put(o != nullptr);
        if (!o) continue;
        o->SaveState(play, level.basicObjectGames);
        SaveTree(o->gameObject(), true, dynamic_cast<DynamicObjectGame*>(o) != nullptr, play, look);
    }
    if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->SaveState(play);
}

bool SceneSnapshot::Restore(Level& level, ControllerTime& time) const {
    if (play_.empty()) return false;
    StateReader play(play_), look(look_);
    Engine::Clock clock;
    play.Get(clock.unscaledDelta);
    play.Get(clock.delta);
    play.Get(clock.time);
    play.Get(clock.unscaledTime);
    play.Get(clock.fixedTime);
    play.Get(clock.realtime);
    play.Get(clock.accumulator);
    play.Get(clock.timeScale);
    play.Get(clock.fixedDelta);
    play.Get(clock.frame);
    // The mode first: its change halts or resumes every object, which the objects'
    // own state then overwrites.
    GameModeEnum savedMode = play.Get<GameModeEnum>();
    StateGameEnum savedState = play.Get<StateGameEnum>();
    ControllerGameMode* mode = Quenrith::Instance()->ControllerGameMode();
    if (mode && mode->CurrentGameMode() != savedMode) mode->SetGameMode(savedMode);
    if (GameManager::Instance()->CurrentStateGame() != savedState)
        GameManager::Instance()->SetStateGame(savedState);
    Engine::Current().SetClock(clock);
    if (play.Get<bool>() != (time.Timer() != nullptr)) return false;
    if (TimerBehaviour* timer = time.Timer()) timer->LoadState(play);
    if (play.Get<bool>() != (time.Recorder() != nullptr)) return false;
    if (SaveDataTimeLineObject* recorder = time.Recorder()) recorder->LoadState(play);
    level.LoadState(play);
    // A panel dropped since goes away at once, and its pending end message with it.
    bool panelShown = play.Get<bool>();
    if (DeathPanelObjectGame* panel = level.deathPanel.get()) {
        if (!panelShown && panel->gameObject().activeSelf()) {
            panel->Deactivate();
            Tween::Kill(&panel->transform());
        }
        LoadTree(panel->gameObject(), false, false, play, look);
    }
    if (play.Get<std::uint32_t>() != level.basicObjectGames.size()) return false;
    for (const auto& ref : level.basicObjectGames) {
        BasicObjectGame* o = ref.get();
        if (play.Get<bool>() != (o != nullptr)) return false;
        if (!o) continue;
        o->LoadState(play, level.basicObjectGames);
        LoadTree(o->gameObject(), true, dynamic_cast<DynamicObjectGame*>(o) != nullptr, play, look);
        if (!play.ok() || !look.ok()) return false;
    }
    if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->LoadState(play);
    return play.ok() && look.ok() && play.atEnd() && look.atEnd();
}

std::uint64_t SceneSnapshot::Digest() const {
    return HashBytes(play_.data(), play_.size());
}

}  // namespace game
