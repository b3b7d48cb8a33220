/*
 * Plays a level as a scripted tutorial. LevelTutor blocks the taps of the taught object when the
 * briefing opens, then hands the briefing, the end of the level and the end of the tutorial to its
 * TutorInfoLevel script. Outside code reaches the level through two hooks installed in Awake, one
 * to tap the taught object and one to end the tutorial. The scripts choose when tips, the win
 * popup and the failure message appear, and on a failure they let the death panel, if there is
 * one, run first.
 */
#include "game/level/level_tutor.h"

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/play_state.h"
#include "game/level/tutorial_seam.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_briefing.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_requests.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(LevelTutor) {
    t.Field("objectTutor", &LevelTutor::objectTutor);
    t.Field("tutorInfoLevel", &LevelTutor::tutorInfoLevel);
    t.Check([](const LevelTutor& l, CheckContext& ctx) {
        if (!l.objectTutor) ctx.Problem("objectTutor", "is not set");
        if (!l.tutorInfoLevel) ctx.Problem("tutorInfoLevel", "is not set");
        bool listed = false;
        for (const auto& o : l.basicObjectGames)
            listed = listed || (o && o.get() == l.objectTutor.get());
        // Reported only when an object is set, so an empty field gives one problem rather than
        // two.
        if (l.objectTutor && !listed) ctx.Problem("objectTutor", "is not one of basicObjectGames");
        // Only a static object's taps can be blocked until the script unblocks them.
        if (l.objectTutor && !dynamic_cast<const StaticObjectGame*>(l.objectTutor.get()))
            ctx.Problem("objectTutor",
                        "must be a two-state object (its taps are blocked until the tip asks)");
    });
}
ENGINE_REGISTER(TutorInfoLevel) {}
ENGINE_REGISTER(TutorInfoLevelOne) {}
ENGINE_REGISTER(TutorInfoLevelTwo) {}

namespace {

SituationalTipsController* Tips() {
    return SituationalTipsController::TryInstance();
}

Level* CurrentLevel() {
    ControllerLevels* levels = LiveLevelController();
    return levels ? levels->CurrentLevel() : nullptr;
}

void SetMode(GameModeEnum mode) {
    if (ControllerGameMode* m = LiveGameModeController()) m->SetGameMode(mode);
}

void StartLevel() {
    if (ControllerLevels* levels = LiveLevelController()) levels->StartLevel();
}

void HideBriefing() {
    if (GUIController* gui = GUIController::TryInstance()) gui->HideScreen<ScreenBriefing>();
}

// Without a failing object, the death panel is placed at the script's own position.
Vector3 WhereItHappened(BasicObjectGame* objectGame, const Component& fallback) {
    return objectGame ? objectGame->transform().position() : fallback.transform().position();
}

}  // namespace

// ============================================================================
// LEVEL
// ============================================================================

void LevelTutor::Awake() {
    // The handlers capture a Ref and test it on each call, rather than relying on the level still
    // being there.
    Ref<LevelTutor> self(this);
    tap_ = tutorial::TapTutorObject.Install([self] {
        if (LevelTutor* l = self.get()) l->TapTutorObject();
    });
    end_ = tutorial::EndTutor.Install([self] {
        if (LevelTutor* l = self.get()) l->EndTutor();
    });
}

void LevelTutor::DisplayBriefing() {
    // Set before the script opens the briefing, so the object is already blocked when the player
    // gets control; TapTutorObject lifts it.
    if (BasicObjectGame* o = objectTutor.get()) o->isForceBlockChange = true;
    if (TutorInfoLevel* script = tutorInfoLevel.get()) script->DisplayBriefing();
}

void LevelTutor::LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame) {
    // Comes first so that LevelEnded listeners have the result before the script changes the mode
    // or opens a screen.
    NoteEnd(isSuccessful, typeFail, objectGame);
    if (TutorInfoLevel* script = tutorInfoLevel.get())
        script->LevelEnd(isSuccessful, typeFail, objectGame, deathPanel.get());
}

void LevelTutor::EndTutor() {
    if (TutorInfoLevel* script = tutorInfoLevel.get()) script->EndTutor();
}

void LevelTutor::TapTutorObject() {
    BasicObjectGame* o = objectTutor.get();
    if (!o) return;
    // The block has to go before the click, which would otherwise meet a blocked object. It stays
    // off afterwards, until DisplayBriefing sets it again. The click is made by code, hence no
    // pointer data.
    o->isForceBlockChange = false;
    o->OnPointerClick(nullptr);
}

// ============================================================================
// SCRIPTS
// ============================================================================

void TutorInfoLevel::BlockPauseButton() {
    GUIController* gui = GUIController::TryInstance();
    ScreenBottomBar* bar = gui ? gui->FoundScreen<ScreenBottomBar>() : nullptr;
    if (Button* pause = bar ? bar->PauseButton() : nullptr) pause->interactable = false;
}

void TutorInfoLevel::GameScreenTips() {
    GUIController* gui = GUIController::TryInstance();
    if (ScreenGame* game = gui ? gui->FoundScreen<ScreenGame>() : nullptr) game->ShowTips();
}

void TutorInfoLevelOne::DisplayBriefing() {
    BriefingRequest r = Level::BriefingOfLevel();
    // Captures nothing, so both briefing buttons can keep a copy however long the script lives.
    // The tip number is set before the game screen is asked to show tips.
    auto firstTip = [] {
        if (SituationalTipsController* tips = Tips()) tips->IdTutor = 1;
        GameScreenTips();
    };
    // The start button has to hide the briefing itself, while the close button has already done
    // so. Neither starts the level here, unlike in TutorInfoLevelTwo.
    r.start = [firstTip] {
        HideBriefing();
        firstTip();
    };
    r.close = firstTip;
    ShowBriefingScreen(r);
    BlockPauseButton();
}

void TutorInfoLevelOne::LevelEnd(bool isSuccessful, TypeFailEnum, BasicObjectGame* objectGame,
                                 DeathPanelObjectGame* deathPanel) {
    if (isSuccessful) {
        // A win shows the next tips instead of the win popup, which waits for EndTutor.
        GameScreenTips();
        SetMode(GameModeEnum::WinMode);
        return;
    }
    // The mode changes at once, even when the message has to wait for the death panel.
    SetMode(GameModeEnum::FailMode);
    if (deathPanel) {
        Ref<TutorInfoLevelOne> self(this);
        deathPanel->InitDeath(WhereItHappened(objectGame, *this), [self] {
            if (TutorInfoLevelOne* s = self.get()) s->DisplayEndMessage();
        });
        return;
    }
    DisplayEndMessage();
}

void TutorInfoLevelOne::DisplayEndMessage() {
    SituationalTipsController* tips = Tips();
    // The message belongs to the first two tips: with IdTutor 1, as the briefing sets it, or 2 it
    // goes on, while with 3 it returns and leaves the game state alone.
    if (!tips || tips->IdTutor > 2) return;
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    GameScreenTips();
}

void TutorInfoLevelOne::EndTutor() {
    screens::ShowWinPopup();
}

void TutorInfoLevelTwo::DisplayBriefing() {
    BriefingRequest r = Level::BriefingOfLevel();
    r.start = [] {
        HideBriefing();
        StartLevel();
    };
    r.close = [] { StartLevel(); };
    ShowBriefingScreen(r);
    BlockPauseButton();
    // Only the tip number is set; no tips are requested at this point.
    if (SituationalTipsController* tips = Tips()) tips->IdTutor = 20;
}

void TutorInfoLevelTwo::LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame,
                                 DeathPanelObjectGame* deathPanel) {
    if (isSuccessful) {
        // Here the win popup opens straight away, without waiting for EndTutor.
        screens::ShowWinPopup();
        SetMode(GameModeEnum::WinMode);
        return;
    }
    SetMode(GameModeEnum::FailMode);
    Ref<TutorInfoLevelTwo> self(this);
    // Held as a Ref because the death panel may run the callback later; a null object is passed on
    // to SetFail as null.
    Ref<BasicObjectGame> failed(objectGame);
    auto fail = [self, typeFail, failed] {
        // Looks the level up when the callback runs, not when the failure happened, and skips the
        // report if there is none by then.
        if (Level* level = CurrentLevel()) level->SetFail(typeFail, failed.get());
        if (TutorInfoLevelTwo* s = self.get()) s->DisplayEndMessage();
    };
    if (deathPanel) {
        deathPanel->InitDeath(WhereItHappened(objectGame, *this), fail);
        return;
    }
    // With no death panel to wait for, the same steps run immediately.
    fail();
}

void TutorInfoLevelTwo::EndTutor() {
    screens::ShowWinPopup();
}

}  // namespace game
