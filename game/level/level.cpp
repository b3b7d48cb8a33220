/*
 * Runs one placed level: prepares its listed objects, passes pause and resume on to them, and
 * carries its end through to the win, fail or skip screen. InitLevel has to run before play, as it
 * initialises the objects and registers those that need saving with the time controller. LevelEnd
 * records the result in lastEnd, sets the game mode and, on a failure, goes to SetFail either
 * directly or by way of the death panel. The registered check compares the listed objects with
 * those actually placed, and lastEnd is what SaveState and LoadState carry.
 */
#include "game/level/level.h"

#include <unordered_map>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_briefing.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_requests.h"
#include "game/store/admob_controller.h"
#include "platform/rendering.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

namespace {
// "Car/Body" for an object below `root`; "#..." references are written from the root.
std::string PathBelow(const GameObject& root, const GameObject& go) {
    std::string path;
    // Climbs from the object to the root, putting each parent's name in front: "Body", then
    // "Car/Body". The root's own name is left out, so the root itself gives an empty path.
    for (const GameObject* g = &go; g && g != &root; g = g->parent())
        path = path.empty() ? g->name() : g->name() + "/" + path;
    return path;
}
}  // namespace

ENGINE_REGISTER(Level) {
    t.Field("cameraPosition", &Level::cameraPosition);
    t.Field("deathPanel", &Level::deathPanel);
    t.Field("basicObjectGames", &Level::basicObjectGames);
    t.Check([](const Level& l, CheckContext& ctx) {
        // Hash maps keep the checks linear in what the level lists and places.
        std::unordered_map<const BasicObjectGame*, size_t> listedAt;
        for (size_t i = 0; i < l.basicObjectGames.size(); ++i) {
            const BasicObjectGame* o = l.basicObjectGames[i].get();
            if (!o) {
                ctx.Problem("basicObjectGames", "entry " + std::to_string(i) + " is empty");
                continue;
            }
            // emplace keeps the first index, so each repeat is reported against the earliest
            // entry.
            auto [at, fresh] = listedAt.emplace(o, i);
            if (!fresh)
                ctx.Problem("basicObjectGames", "entries " + std::to_string(at->second) + " and " +
                                                    std::to_string(i) + " name the same object");
        }
        // The level initialises and records only what it lists: an object left out would
        // stand still and harm nobody, which can turn a level into a win by itself.
        std::vector<BasicObjectGame*> placed;
        // Inactive objects are included, so one that starts hidden must be listed too.
        l.gameObject().GetComponentsInChildren(placed, /*includeInactive=*/true);
        for (BasicObjectGame* o : placed) {
            // Decorations may be left unlisted. The death panel is reached through its own field,
            // deathPanel, and not through the list.
            if (dynamic_cast<DecorateObjectGame*>(o) || dynamic_cast<DeathPanelObjectGame*>(o)) continue;
            if (!listedAt.count(o))
                ctx.Problem("basicObjectGames",
                            PathBelow(l.gameObject(), o->gameObject()) + "#" + o->GetTypeInfo().name() +
                                " is placed in the level but not listed: it would never be "
                                "initialised");
        }
    });
}

namespace {
const LevelInfo* CurrentInfo() {
    game::ControllerLevels* levels = LiveLevelController();
    return levels ? levels->CurrentLevelInfo() : nullptr;
}
Level* CurrentLevelOfScene() {
    game::ControllerLevels* levels = LiveLevelController();
    return levels ? levels->CurrentLevel() : nullptr;
}
}  // namespace

// Without an anchor the camera stays where it is.
void Level::PlaceCamera(Camera& camera) const {
    if (Transform* anchor = cameraPosition.get())
        camera.transform().SetPositionAndRotation(anchor->position(), anchor->rotation());
}

// The death panel is hidden first, so it stays out of sight until a failure calls for it. Empty
// entries are skipped, and without a time controller the objects are still initialised but not
// registered.
void Level::InitLevel() {
    if (Camera* cam = Camera::main()) PlaceCamera(*cam);
    if (DeathPanelObjectGame* panel = deathPanel.get()) panel->gameObject().SetActive(false);
    game::ControllerTime* time = LiveTimeController();
    for (auto& ref : basicObjectGames) {
        BasicObjectGame* o = ref.get();
        if (!o) continue;
        o->Init();
        if (o->IsNeedSaveData() && time) time->AddListenerObject(o);
    }
}

void Level::DisplayInfoLevel() {
    Debug::Log("DisplayInfoLevel");
    const LevelInfo* info = CurrentInfo();
    // The title is set even when there is no level info; an empty key then replaces the previous
    // level's.
    if (GUIController* gui = GUIController::TryInstance())
        if (auto* screen = gui->FoundScreen<ScreenGame>())
            screen->Init(info ? info->keyNameLevel : std::string());
}

// Copies the catalogue entry's texts into the request; with no current level the request keeps its
// defaults.
BriefingRequest Level::BriefingOfLevel() {
    const LevelInfo* info = CurrentInfo();
    BriefingRequest r;
    if (info) {
        r.keyNameLevel = info->keyNameLevel;
        r.keyDesctirpyionLevel = info->keyDesctirpyionLevel;
        r.keyStartLevel = info->keyStartLevel;
        r.imageLevel = info->imageLevel;
        r.complexityLevel = info->complexityLevel;
    }
    return r;
}

void Level::DisplayBriefing() {
    BriefingRequest r = BriefingOfLevel();
    // Both callbacks start play, but only this one hides the briefing and enables the bottom bar's
    // buttons itself. They capture nothing and look up the live controllers when called, so they
    // do not depend on this level still existing.
    r.start = [] {
        if (GUIController* gui = GUIController::TryInstance()) gui->HideScreen<ScreenBriefing>();
        if (game::ControllerLevels* levels = LiveLevelController()) levels->StartLevel();
        EnableBottomBarButtons();
    };
    r.close = [] {
        if (game::ControllerLevels* levels = LiveLevelController()) levels->StartLevel();
    };
    ShowBriefingScreen(r);
}

void Level::ActivateObject() {
    for (auto& o : basicObjectGames)
        if (BasicObjectGame* p = o.get()) p->ActivateChangeState();
}

void Level::PauseLevel() {
    for (auto& o : basicObjectGames)
        if (BasicObjectGame* p = o.get()) p->PauseObject();
}

void Level::ResumeLevel() {
    for (auto& o : basicObjectGames)
        if (BasicObjectGame* p = o.get()) p->ResumeObject();
}

// Puts away only the death panel; lastEnd keeps the previous result.
void Level::ResetLevel() {
    if (DeathPanelObjectGame* panel = deathPanel.get()) panel->Deactivate();
}

void Level::NoteEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame) {
    lastEnd.ended = true;
    lastEnd.isSuccessful = isSuccessful;
    lastEnd.typeFail = typeFail;
    lastEnd.objectName = objectGame ? objectGame->gameObject().name() : std::string();
    game::ControllerTime* time = LiveTimeController();
    // The time falls back to 0 when there is no time controller.
    lastEnd.time = time ? time->CurrentTime() : 0.0f;
    // Comes last so that whoever receives the record sees every field filled in.
    LevelEnded(lastEnd);
}

void Level::LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame) {
    NoteEnd(isSuccessful, typeFail, objectGame);
    game::ControllerGameMode* mode = LiveGameModeController();
    if (isSuccessful) {
        screens::ShowWinPopup();
        if (mode) mode->SetGameMode(GameModeEnum::WinMode);
        return;
    }
    // The mode is set before the death panel appears, so the reset button is already active and
    // the sound paused while the panel shows.
    if (mode) mode->SetGameMode(GameModeEnum::FailMode);
    if (DeathPanelObjectGame* panel = deathPanel.get()) {
        // A failure without an object to blame, such as one passed in as null, places the panel at
        // the level's own position.
        Vector3 where = objectGame ? objectGame->transform().position() : transform().position();
        // The panel may call back later, when the object or this level could be gone. The object
        // is therefore held as a Ref and the level is looked up again; SetFail accepts a null
        // object.
        Ref<BasicObjectGame> failed(objectGame);
        panel->InitDeath(where, [typeFail, failed] {
            if (Level* level = CurrentLevelOfScene()) level->SetFail(typeFail, failed.get());
        });
        return;
    }
    SetFail(typeFail, objectGame);
}

void Level::SetFail(TypeFailEnum typeFail, BasicObjectGame* objectGame) {
    // Returns before FailLevel, so an end without a fail type neither reaches GameManager nor
    // opens a screen.
    if (typeFail == TypeFailEnum::None) return;
    bool offerSkip = GameManager::Instance()->FailLevel();
    std::string key = objectGame ? objectGame->KeyNameObject() : std::string();
    // The skip screen needs both GameManager's offer and an incentivized ad that is available now;
    // otherwise the plain fail screen opens. Both receive the object's key, empty when there is no
    // object.
    if (offerSkip && AdmobController::IsAwake() && AdmobController::Instance()->IncentivizedAvailable())
        ShowSkipScreen(typeFail, key);
    else
        ShowFailScreen(typeFail, key);
}

// Fields are written without names, so LoadState must read them in the same order and with the
// same types. A new field belongs at the same place in both.
void Level::SaveState(StateWriter& w) const {
    w.Put(lastEnd.ended);
    w.Put(lastEnd.isSuccessful);
    w.Put(lastEnd.typeFail);
    w.PutString(lastEnd.objectName);
    w.Put(lastEnd.time);
}

// Restores the record only: LevelEnded is not raised again and no screen opens.
void Level::LoadState(StateReader& r) {
    r.Get(lastEnd.ended);
    r.Get(lastEnd.isSuccessful);
    r.Get(lastEnd.typeFail);
    r.GetString(lastEnd.objectName);
    r.Get(lastEnd.time);
}

}  // namespace game
