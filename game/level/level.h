// The root component of a level template: its interactive objects, its camera
// anchor and its optional death panel. It initialises its objects and
// registers the recorded ones, shows its briefing, halts and resumes its
// objects with the game state, and turns the end of the level into the result
// screens. The tutorial levels replace the briefing and the ending.
#pragma once

#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/level/level_screens_seam.h"
#include "game/objects/basic_object_game.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace game {

class DeathPanelObjectGame;

class Level : public engine::Component {
    ENGINE_COMPONENT(Level, engine::Component)
public:
    virtual void InitLevel();
    // Puts a camera where the level is seen from (its camera anchor).
    void PlaceCamera(engine::Camera& camera) const;
    virtual void DisplayBriefing();
    // Every object refreshes whether it is selectable in the current mode.
    virtual void ActivateObject();
    virtual void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame);
    virtual void ResumeLevel();
    void PauseLevel();
    void DisplayInfoLevel();
    void SetFail(TypeFailEnum typeFail, BasicObjectGame* objectGame);
    // A rewind to the start begins: the death panel leaves.
    void ResetLevel();
    // The briefing of the current level: its texts, picture and difficulty, no actions yet.
    static BriefingRequest BriefingOfLevel();

    // ---- Editor-set. ----
    engine::Ref<engine::Transform> cameraPosition;
    engine::Ref<DeathPanelObjectGame> deathPanel;
    std::vector<engine::Ref<BasicObjectGame>> basicObjectGames;

    // How the last forward run ended, for whoever drives the level.
    struct EndInfo {
        bool ended = false;
        bool isSuccessful = false;
        TypeFailEnum typeFail = TypeFailEnum::None;
        std::string objectName;  // the failing object's scene name
        float time = 0;          // the level timer at the end, seconds
    };
    const EndInfo& LastEnd() const { return lastEnd; }
    // How the last run ended, for a scene snapshot.
    void SaveState(engine::StateWriter& w) const;
    void LoadState(engine::StateReader& r);
    // Raised by LevelEnd, before the result is shown.
    engine::Event<const EndInfo&> LevelEnded;

protected:
    // Keeps how the run ended and raises LevelEnded (the first part of every LevelEnd).
    void NoteEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame);
    EndInfo lastEnd;
};

}  // namespace game
