// Local notifications: channels, a schedule kept in the data folder, delivery.
//
// The game schedules notifications for a local fire time (optionally repeating)
// on a registered channel. The schedule lives in "notifications.json" of the
// data folder, written atomically, so it outlasts the game. While the game runs
// a due notification is delivered (logged, and raised on `delivered` for the
// windowed build's banner) and a repeating one re-armed to its next time; one
// that fell due while the game was closed is delivered when the schedule is
// first read at the next start. Delivered notifications stay "shown" until they
// are tapped (when they remove themselves) or cancelled. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/scene.h"

namespace engine {

enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };
enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    bool canBypassDnd = false;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    // When it fires; a local time (an unspecified kind counts as local).
    DateTime fireTime;
    // Seconds between repeats; 0 for a single notification.
    double repeatInterval = 0;
    // Badge number shown with it.
    int number = 0;
    // Removed from the shown list when tapped.
    bool shouldAutoCancel = true;
};

// A notification in the schedule or the shown list.
struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    Notification notification;
    // The next fire time as a UTC instant (ticks).
    std::int64_t fireUtcTicks = 0;
};

class LocalNotifications : public EngineSystem {
public:
    static constexpr const char* FileName = "notifications.json";
    // The schedule holds at most this many; more are refused.
    static constexpr size_t MaxScheduled = 500;
    // The shown list keeps the newest this many.
    static constexpr size_t MaxShown = 64;

    // The current engine's service.
    static LocalNotifications& Get();

    LocalNotifications() = default;
    ~LocalNotifications() override;

    // Adds or replaces a channel (by id).
    void RegisterChannel(const NotificationChannel& channel);
    const NotificationChannel* FindChannel(const std::string& id) const;
    const std::vector<NotificationChannel>& channels() const { return channels_; }

    // Schedules on a channel; returns its id (positive), or -1 when refused (unknown
    // channel, full schedule, bad interval) after logging.
    int Schedule(const Notification& notification, const std::string& channelId);
    // Cancels one scheduled or shown notification.
    void Cancel(int id);
    // Cancels every scheduled and shown notification.
    void CancelAll();
    // A tap on a shown notification: removes it when it cancels itself.
    void Tap(int id);

    const std::vector<ScheduledNotification>& scheduled();
    const std::vector<ScheduledNotification>& shown();

    // Delivers everything due at `now` (any kind; converted to UTC); returns how many.
    int Poll(DateTime now);
    // Writes pending schedule changes now (they are otherwise written at the end of
    // the frame).
    bool Flush();

    // Raised for every delivery, after it is logged.
    Event<const ScheduledNotification&> delivered;

    int order() const override { return 100; }
    void OnAfterUpdate() override;
    void OnFrameEnd() override;

private:
    void EnsureLoaded();
    void Load();
    void Deliver(const ScheduledNotification& n);
    void MarkDirty() { dirty_ = true; }

    bool loaded_ = false;
    bool dirty_ = false;
    int nextId_ = 1;
    std::string folder_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    std::vector<ScheduledNotification> shown_;
};

}  // namespace engine
