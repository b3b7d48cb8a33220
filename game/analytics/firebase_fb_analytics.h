// Starts the two further analytics clients once per run: the social network's
// app SDK (announces that the app was activated) and the app-analytics platform
// (logs "Analytics_Ping" once its dependencies check out). Placed in the first
// scene; the first one lives for the whole run (of its engine), later ones remove
// themselves.
#pragma once

#include "platform/scene.h"

namespace game {

class FirebaseFBAnalytics : public engine::Component {
    ENGINE_COMPONENT(FirebaseFBAnalytics, engine::Component)
public:
    // The first one of the engine's run.
    static engine::Ref<FirebaseFBAnalytics>& instance();

    void Awake() override;
    void Start() override;
};

}  // namespace game
