// The level's own screens: the game screen with its title and the bottom bar
// with pause, resume, rewind and reset.
#pragma once

#include <string>

#include "platform/scene.h"

namespace game {

class ScreenGame : public engine::Component {
    ENGINE_COMPONENT(ScreenGame, engine::Component)
public:
    void Init(const std::string& titleKey) { keyTitle = titleKey; }
    void HidePanel() { panelHidden = true; }
    const std::string& TitleKey() const { return keyTitle; }
    bool shown = false;
    bool panelHidden = false;

private:
    std::string keyTitle;
};

class ScreenBottomBar : public engine::Component {
    ENGINE_COMPONENT(ScreenBottomBar, engine::Component)
public:
    void ActivateResetButton(bool active) { resetButtonShown = active; }
    bool shown = false;
    bool resetButtonShown = false;
};

}  // namespace game
