// A screen that only carries the picture some tutorial tips spotlight; the
// tutorial moves it over what the player must tap.
#pragma once

#include "game/screens/gui_screen.h"

namespace game {

class ScreenTips : public GUIScreen {
    ENGINE_COMPONENT(ScreenTips, GUIScreen)
public:
    engine::Ref<engine::Image> TutorImage;
};

}  // namespace game
