/*
 * Registers one notification channel and hands notifications to the platform service, with the
 * body text looked up by key when a notification is scheduled, not when it fires.
 */
#include "game/profile/notifications_controller.h"

#include "game/localisation/text_source.h"
#include "platform/notifications.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(NotificationsController) {}

void NotificationsController::Awake() {
    RegisterChannel();
}

void NotificationsController::RegisterChannel() {
    NotificationChannel c;
    c.id = ANDROID_CHANNEL_ID;
    c.name = "Default Channel";
    c.description = "Generic Notifications";
    c.importance = NotificationImportance::High;
    c.canShowBadge = true;
    c.enableLights = false;
    c.enableVibration = false;
    c.canBypassDnd = false;
    LocalNotifications::Get().RegisterChannel(c);
}

void NotificationsController::DeleteAllNotification() {
    LocalNotifications::Get().CancelAll();
}

int NotificationsController::UpdatePlan(DateTime expectedBonusTime, const std::string& message, float repeat,
                                        const std::string& smallIcon, const std::string& largeIcon) {
    LocalNotifications& service = LocalNotifications::Get();
    // Scheduling needs the channel, so it is registered here when the service does not know it,
    // whether or not Awake has run.
    if (!service.FindChannel(ANDROID_CHANNEL_ID)) RegisterChannel();
    Notification n;
    n.title = Application::productName();
    n.text = DLocalizationManager::Instance()->GetLocalText(message);
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.fireTime = expectedBonusTime;
    // Hours to seconds: 24 becomes 86400, 0.5 becomes 1800, and 0 gives an interval of 0.
    n.repeatInterval = static_cast<double>(repeat) * 3600.0;
    n.number = 1;
    n.shouldAutoCancel = true;
    return service.Schedule(n, ANDROID_CHANNEL_ID);
}

}  // namespace game
