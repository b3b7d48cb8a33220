// Queues tutorial tips and shows them on the tips screen.
#pragma once

#include "game/core/singleton.h"

namespace game {

class SituationalTipsController : public Singleton<SituationalTipsController> {
    ENGINE_COMPONENT(SituationalTipsController, Singleton<SituationalTipsController>)
public:
    int IdTutor = 0;
};

}  // namespace game
