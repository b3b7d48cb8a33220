// The screens a level opens: the briefing, the fail popup, the skip offer and
// the bottom bar's buttons. With nothing installed each request reaches the
// scene's screen (prepared with its Init and shown); tools that play a level
// without its screens install quiet handlers over them (QuietLevelScreens).
#pragma once

#include <functional>
#include <string>

#include "game/core/enums.h"
#include "game/core/hook.h"

namespace game {

struct BriefingRequest {
    // Text keys, localised by the briefing.
    std::string keyNameLevel;
    std::string keyDesctirpyionLevel;
    std::string keyStartLevel;
    std::string imageLevel;
    TypeComplexityLevel complexityLevel = TypeComplexityLevel::Easy;
    // The start button: hide the briefing, start the level, make pause and reset usable.
    std::function<void()> start;
    // Run after the briefing has hidden itself by its close button: start the level.
    std::function<void()> close;
};

struct LevelScreenHooks {
    Hook<void(const BriefingRequest&)> showBriefing;
    Hook<void(TypeFailEnum typeFail, const std::string& keyNameObject)> showFail;
    Hook<void(TypeFailEnum typeFail, const std::string& keyNameObject)> showSkip;
    // The bottom bar's pause and reset buttons become usable.
    Hook<void()> enableBarButtons;
};

// The requests; with no handler installed, each opens the scene's screen.
LevelScreenHooks& LevelScreens();

void ShowBriefingScreen(const BriefingRequest& request);
void ShowFailScreen(TypeFailEnum typeFail, const std::string& keyNameObject);
void ShowSkipScreen(TypeFailEnum typeFail, const std::string& keyNameObject);
void EnableBottomBarButtons();

// For a level played without its screens: every request does nothing (the player's
// part is the driver's) for as long as this lives; the handlers before it come back after.
class QuietLevelScreens {
public:
    QuietLevelScreens();

private:
    HookToken briefing_, fail_, skip_, bar_;
};

}  // namespace game
