/*
 * Registers the tutorial image so layout data can fill it.
 */
#include "game/screens/screen_tips.h"

namespace game {

ENGINE_REGISTER(ScreenTips) {
    t.Field("TutorImage", &ScreenTips::TutorImage);
}

}  // namespace game
