// The two scripted tutorial levels. Their root is a LevelTutor instead of a
// plain Level: it blocks the tutorial object until the script lets the player
// change it, and hands the briefing and the end of the level to its script
// (TutorInfoLevelOne or TutorInfoLevelTwo). A script moves the tip
// controller's step counter IdTutor; the four screens that show tips (game
// screen, bottom bar, fail popup, state popup) show the tip of each step and
// run its action when the tip is dismissed.
#pragma once

#include "game/core/hook.h"
#include "game/level/level.h"

namespace game {

class DeathPanelObjectGame;
class TutorInfoLevel;

class LevelTutor : public Level {
    ENGINE_COMPONENT(LevelTutor, Level)
public:
    // Blocks the tutorial object's state changes, then the script's briefing.
    void DisplayBriefing() override;
    // The script's end of the level, with the level's death panel.
    void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame) override;
    void EndTutor();
    // Unblocks the tutorial object and taps it on the player's behalf (its state popup opens
    // in tactical mode).
    void TapTutorObject();

    BasicObjectGame* TutorObject() const { return objectTutor.get(); }
    TutorInfoLevel* Script() const { return tutorInfoLevel.get(); }

    // ---- Editor-set. ----
    engine::Ref<BasicObjectGame> objectTutor;
    engine::Ref<TutorInfoLevel> tutorInfoLevel;

    void Awake() override;

private:
    HookToken tap_, end_;
};

// A tutorial's script: its briefing, what follows an accident, and its end.
class TutorInfoLevel : public engine::Component {
    ENGINE_COMPONENT(TutorInfoLevel, engine::Component)
public:
    virtual void DisplayBriefing() {}
    virtual void DisplayEndMessage() {}
    virtual void EndTutor() {}
    virtual void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame,
                          DeathPanelObjectGame* deathPanel) {
        (void)isSuccessful, (void)typeFail, (void)objectGame, (void)deathPanel;
    }

protected:
    // The bottom bar's pause button is not usable until a tip makes it so.
    static void BlockPauseButton();
    // The game screen shows the tip of the current step.
    static void GameScreenTips();
};

// The first tutorial: the scene runs into an accident by itself; the tips then show the
// rewind, the change of the tutorial object and the play that follows, step by step. An
// accident shows no fail popup and is not counted.
class TutorInfoLevelOne : public TutorInfoLevel {
    ENGINE_COMPONENT(TutorInfoLevelOne, TutorInfoLevel)
public:
    // The briefing's start (or close) goes to step 1 and its tip.
    void DisplayBriefing() override;
    // Until step 2 the accident stops the scene and the tips explain it.
    void DisplayEndMessage() override;
    // The win popup.
    void EndTutor() override;
    void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame,
                  DeathPanelObjectGame* deathPanel) override;
};

// The second tutorial: an ordinary start and failure (step 20 on the fail popup), then the
// tips lead through a pause at the right moment during play.
class TutorInfoLevelTwo : public TutorInfoLevel {
    ENGINE_COMPONENT(TutorInfoLevelTwo, TutorInfoLevel)
public:
    void DisplayBriefing() override;
    void DisplayEndMessage() override {}
    void EndTutor() override;
    void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame,
                  DeathPanelObjectGame* deathPanel) override;
};

}  // namespace game
