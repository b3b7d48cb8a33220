// Playing a level in the window: a plain overlay with the level's story and
// its timer (the title and the energy are on the top bar), buttons to start, pause, resume,
// rewind and go on, and the two states of a tapped object. It answers the
// requests levels and objects make of their screens, so a level can be played
// from start to win with the mouse (Space or Pause pauses and resumes, Backspace
// rewinds, Return goes on).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/level/level_screens_seam.h"
#include "game/objects/state_popup_seam.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace app {

class WindowPlay {
public:
    WindowPlay();
    ~WindowPlay();
    WindowPlay(const WindowPlay&) = delete;
    WindowPlay& operator=(const WindowPlay&) = delete;

    // Opens the player's most recently unlocked level, past the menu.
    void OpenLastLevel();
    // Once per frame, after the engine's frame.
    void AfterFrame();

    // What the overlay shows, for tests.
    bool ShowsBriefing() const { return static_cast<bool>(start_); }
    bool ShowsStates() const;
    engine::Button* StateButton(int index) const;
    std::string Message() const;

private:
    void Build();
    void Refresh();
    void ShowBriefing(const game::BriefingRequest& request);
    void ShowFail(game::TypeFailEnum typeFail, const std::string& keyNameObject);
    void ShowStates(const game::StatePopupRequest& request);
    void HideStates();
    void PauseOrResume();
    void Rewind();
    void GoOn();
    void OpenLevel(int idLevel);
    std::string Text(const std::string& key) const;
    engine::TextMeshProUGUI* Label(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                                   engine::Vector2 position, engine::Vector2 size, float fontSize);
    engine::Button* MakeButton(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                               engine::Vector2 position, engine::Vector2 size, std::function<void()> onClick);
    void SetCaption(engine::Button* button, const std::string& text);

    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::TextMeshProUGUI> story_, status_, message_, hint_;
    engine::Ref<engine::Button> startButton_, pauseButton_, rewindButton_, nextButton_;
    engine::Ref<engine::GameObject> statesPanel_, briefing_;
    std::function<void()> start_;
    std::int64_t levelRoot_ = 0;
    float levelSince_ = 0;
    bool briefingAsked_ = false;
    bool rewinding_ = false;
    bool rewarded_ = false;
    std::string failText_;
    std::vector<game::HookToken> hooks_;
};

}  // namespace app
