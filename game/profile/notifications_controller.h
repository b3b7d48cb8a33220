// The game's side of local notifications: the game's channel, cancelling
// everything, and scheduling one notification whose body is a text key.
// Belongs to its scene.
#pragma once

#include <string>

#include "game/core/singleton.h"
#include "platform/clock.h"

namespace game {

class NotificationsController : public Singleton<NotificationsController> {
    ENGINE_COMPONENT(NotificationsController, Singleton<NotificationsController>)
public:
    static constexpr const char* ANDROID_CHANNEL_ID = "QuenrithTalvessa";

    // Cancels every notification of the game, scheduled or shown.
    void DeleteAllNotification();
    // Schedules one notification on the channel at a local fire time: the product
    // name as title, the text of `message` as body, repeating every `repeat` hours,
    // badge 1, removed when tapped. Returns its id, -1 when refused.
    int UpdatePlan(engine::DateTime expectedBonusTime, const std::string& message, float repeat,
                   const std::string& smallIcon = "icon_small", const std::string& largeIcon = "icon_big");

    // The channel is registered as soon as the controller exists, so that start-up
    // code scheduling before the first frame is not refused.
    void Awake() override;

private:
    void RegisterChannel();
};

}  // namespace game
