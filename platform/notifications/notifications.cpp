// The local notification service: the schedule file and delivery.
//
// File: {"nextId": N, "scheduled": [entry...], "shown": [entry...]}, an entry
// being {"id", "channel", "title", "text", "smallIcon", "largeIcon",
// "fireUtcTicks", "repeatInterval", "number", "autoCancel"}. Fire times are
// kept as UTC instants, so moving across time zones does not shift them.
#include "platform/notifications.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/storage.h"

namespace engine {

namespace {

constexpr double kMinRepeatSeconds = 1.0;
// Counted in bytes. Schedule cuts the title, text and icon names to this, because ReadString
// rejects longer ones and the entry would be dropped at the next load.
constexpr size_t kMaxTextLength = 4096;

std::int64_t ToUtcTicks(DateTime t) {
    if (t.Kind() == DateTimeKind::Utc) return t.Ticks();
    return WallClock::LocalToUtcTicks(t.Ticks());
}

// The local fireTime is left out, since EntryFromJson derives it from the ticks. Keys must match
// the ones read there, where a missing key rejects the entry.
Json EntryToJson(const ScheduledNotification& s) {
    const Notification& n = s.notification;
    Json e = Json::object();
    e["id"] = s.id;
    e["channel"] = s.channelId;
    e["title"] = n.title;
    e["text"] = n.text;
    e["smallIcon"] = n.smallIcon;
    e["largeIcon"] = n.largeIcon;
    e["fireUtcTicks"] = s.fireUtcTicks;
    e["repeatInterval"] = n.repeatInterval;
    e["number"] = n.number;
    e["autoCancel"] = n.shouldAutoCancel;
    return e;
}

bool ReadString(const Json& e, const char* key, std::string& out) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return out.size() <= kMaxTextLength;
}

// Strict: each field must be present, of the right type and in range. On failure out may be partly
// filled, which is why ReadList gives each entry a fresh object.
bool EntryFromJson(const Json& e, ScheduledNotification& out) {
    if (!e.is_object()) return false;
    Notification& n = out.notification;
    if (!ReadString(e, "channel", out.channelId) || !ReadString(e, "title", n.title) ||
        !ReadString(e, "text", n.text) || !ReadString(e, "smallIcon", n.smallIcon) ||
        !ReadString(e, "largeIcon", n.largeIcon))
        return false;
    auto id = e.find("id");
    auto fire = e.find("fireUtcTicks");
    auto repeat = e.find("repeatInterval");
    auto number = e.find("number");
    auto autoCancel = e.find("autoCancel");
    if (id == e.end() || !id->is_number_integer() || fire == e.end() || !fire->is_number_integer() ||
        repeat == e.end() || !repeat->is_number() || number == e.end() || !number->is_number_integer() ||
        autoCancel == e.end() || !autoCancel->is_boolean())
        return false;
    // Read at full width so that the range checks come before narrowing; cast straight to int, an
    // id of 4294967297 would typically turn into 1.
    long long idValue = id->get<long long>();
    long long fireTicks = fire->get<long long>();
    long long numberValue = number->get<long long>();
    double interval = repeat->get<double>();
    // An interval is either 0 or from 1 to 1e9 seconds, the same limits Schedule applies, so 0.5
    // is rejected in both places.
    if (idValue <= 0 || idValue > INT32_MAX || fireTicks < 0 || fireTicks > DateTime::MaxTicks ||
        numberValue < INT32_MIN || numberValue > INT32_MAX || !std::isfinite(interval) ||
        (interval != 0 && interval < kMinRepeatSeconds) || interval > 1e9)
        return false;
    out.id = static_cast<int>(idValue);
    out.fireUtcTicks = fireTicks;
    n.repeatInterval = interval;
    n.number = static_cast<int>(numberValue);
    n.shouldAutoCancel = autoCancel->get<bool>();
    n.fireTime = DateTime(WallClock::UtcToLocalTicks(fireTicks), DateTimeKind::Local);
    return true;
}

// Returns false when something had to be dropped, including entries beyond cap, which tells Load
// to rewrite the file. An absent key just means an empty list.
bool ReadList(const Json& doc, const char* key, std::vector<ScheduledNotification>& out, size_t cap) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) return false;
    bool clean = true;
    for (const Json& e : *it) {
        ScheduledNotification s;
        if (out.size() < cap && EntryFromJson(e, s))
            out.push_back(std::move(s));
        else
            clean = false;
    }
    return clean;
}

}  // namespace

LocalNotifications& LocalNotifications::Get() {
    return Engine::Current().System<LocalNotifications>();
}

// Saves changes made since the last end of frame.
LocalNotifications::~LocalNotifications() {
    Flush();
}

// ============================================================================
// CHANNELS
// ============================================================================

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    // Channels are not part of the saved file, so they have to be registered in each run before
    // Schedule is called. Entries already loaded are delivered without looking their channel up.
    if (channel.id.empty()) {
        Debug::LogError("Notifications: a channel needs an id");
        return;
    }
    for (auto& c : channels_)
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

// The pointer leads into channels_, so registering another channel may invalidate it.
const NotificationChannel* LocalNotifications::FindChannel(const std::string& id) const {
    for (auto& c : channels_)
        if (c.id == id) return &c;
    return nullptr;
}

// ============================================================================
// SCHEDULE
// ============================================================================

int LocalNotifications::Schedule(const Notification& notification, const std::string& channelId) {
    // Loading comes first because the saved file sets nextId_ and fills the lists; otherwise a new
    // id could match a saved one. The first call may therefore deliver overdue notifications too.
    EnsureLoaded();
    if (!FindChannel(channelId)) {
        Debug::LogError("Notifications: no channel \"" + channelId +
                        "\" is registered; notification refused");
        return -1;
    }
    const double interval = notification.repeatInterval;
    if (!std::isfinite(interval) || interval < 0 || (interval > 0 && interval < kMinRepeatSeconds) ||
        interval > 1e9) {
        Debug::LogError("Notifications: a repeat interval of " + std::to_string(interval) +
                        " s is not usable; notification refused");
        return -1;
    }
    // Checked before an id is taken, so refused requests do not use up ids.
    if (scheduled_.size() >= MaxScheduled) {
        Debug::LogError("Notifications: the schedule is full; notification refused");
        return -1;
    }
    ScheduledNotification s;
    s.id = nextId_;
    // Wraps to 1 after the largest int, so that ids stay positive and cannot be confused with the
    // -1 of a refusal.
    nextId_ = nextId_ >= INT32_MAX ? 1 : nextId_ + 1;
    s.channelId = channelId;
    s.notification = notification;
    for (std::string* text :
         {&s.notification.title, &s.notification.text, &s.notification.smallIcon, &s.notification.largeIcon})
        if (text->size() > kMaxTextLength) text->resize(kMaxTextLength);
    // A time already past is accepted and falls due at the next Poll.
    s.fireUtcTicks = ToUtcTicks(notification.fireTime);
    scheduled_.push_back(std::move(s));
    MarkDirty();
    return scheduled_.back().id;
}

// Both lists are searched because a repeating notification can be in both at once: shown from its
// last delivery and scheduled for the next. An unknown id changes nothing and causes no write.
void LocalNotifications::Cancel(int id) {
    EnsureLoaded();
    auto match = [id](const ScheduledNotification& s) { return s.id == id; };
    size_t before = scheduled_.size() + shown_.size();
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), match), scheduled_.end());
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), match), shown_.end());
    if (scheduled_.size() + shown_.size() != before) MarkDirty();
}

// nextId_ is left alone, so cancelled ids are not handed out again straight away.
void LocalNotifications::CancelAll() {
    EnsureLoaded();
    if (scheduled_.empty() && shown_.empty()) return;
    scheduled_.clear();
    shown_.clear();
    MarkDirty();
}

void LocalNotifications::Tap(int id) {
    EnsureLoaded();
    for (auto it = shown_.begin(); it != shown_.end(); ++it)
        if (it->id == id) {
            // Just the shown entry goes; a repeating notification stays scheduled and will appear
            // again. The return below also matters, as erasing invalidates the iterator.
            if (it->notification.shouldAutoCancel) {
                shown_.erase(it);
                MarkDirty();
            }
            return;
        }
}

// Returns the live list, not a copy, so scheduling, cancelling or polling can invalidate
// references into it. As with shown(), the first call may load the file and deliver what is
// overdue.
const std::vector<ScheduledNotification>& LocalNotifications::scheduled() {
    EnsureLoaded();
    return scheduled_;
}

const std::vector<ScheduledNotification>& LocalNotifications::shown() {
    EnsureLoaded();
    return shown_;
}

// ============================================================================
// DELIVERY
// ============================================================================

int LocalNotifications::Poll(DateTime now) {
    // The first load runs its own Poll, and what that delivers is not included in the count
    // returned here.
    EnsureLoaded();
    const std::int64_t nowUtc = ToUtcTicks(now);
    std::vector<ScheduledNotification> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->fireUtcTicks > nowUtc) {
            ++it;
            continue;
        }
        // Copied before re-arming, so handlers and the shown list see the time that fell due and
        // not the next one.
        due.push_back(*it);
        const double interval = it->notification.repeatInterval;
        if (interval > 0) {
            // Re-arm to the first repeat after now; repeats missed while closed collapse
            // into this one delivery.
            const long double step = static_cast<long double>(interval) * DateTime::TicksPerSecond;
            // Counts whole periods missed and adds one, which keeps the original rhythm. With a 60
            // s interval and a poll 150 s late, floor(2.5) + 1 = 3, so the next time is 180 s
            // after the old one, 30 s ahead. Exactly 120 s late also gives 3, so the next time is
            // still in the future.
            const long double periods = std::floor((nowUtc - it->fireUtcTicks) / step) + 1;
            const long double next = it->fireUtcTicks + periods * step;
            // Capped before the cast, because converting a value too large for the integer type is
            // undefined.
            it->fireUtcTicks =
                next > DateTime::MaxTicks ? DateTime::MaxTicks : static_cast<std::int64_t>(next);
            it->notification.fireTime =
                DateTime(WallClock::UtcToLocalTicks(it->fireUtcTicks), DateTimeKind::Local);
            if (it->fireUtcTicks <= nowUtc) {  // at the end of the calendar: nothing further to arm
                it = scheduled_.erase(it);
                continue;
            }
            ++it;
        } else {
            it = scheduled_.erase(it);
        }
    }
    // Leaving here without marking anything dirty keeps idle frames from writing the file.
    if (due.empty()) return 0;
    // The schedule is in the order entries were added, so due ones are sorted by time, with the
    // lower id first on a tie.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.fireUtcTicks != b.fireUtcTicks ? a.fireUtcTicks < b.fireUtcTicks : a.id < b.id;
    });
    MarkDirty();
    // The state is settled before anyone hears of it, so handlers may schedule or cancel.
    for (auto& n : due) {
        // A repeat replaces its earlier showing instead of appearing twice, and moves to the end
        // as the newest.
        shown_.erase(
            std::remove_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s.id == n.id; }),
            shown_.end());
        shown_.push_back(n);
    }
    // The oldest entries are at the front, so with 70 shown the first 6 go. Entries trimmed here
    // are still delivered below.
    if (shown_.size() > MaxShown) shown_.erase(shown_.begin(), shown_.end() - MaxShown);
    // Walks the local copies, so a handler that changes the lists cannot upset this loop.
    // Cancelling a notification from a handler does not stop its delivery if it is already in this
    // batch.
    for (auto& n : due)
        Deliver(n);
    return static_cast<int>(due.size());
}

void LocalNotifications::Deliver(const ScheduledNotification& n) {
    Debug::Log("Notification: " + n.notification.title + ": " + n.notification.text);
    delivered(n);
}

// UTC, so that the hour a clock change repeats cannot shift a delivery.
void LocalNotifications::OnAfterUpdate() {
    Poll(WallClock::UtcNow());
}

void LocalNotifications::OnFrameEnd() {
    // Several changes within a frame thus cost one write.
    if (dirty_) Flush();
}

// ============================================================================
// FILE
// ============================================================================

void LocalNotifications::EnsureLoaded() {
    if (loaded_) return;
    // Set before loading because the Poll below, and handlers it calls, come back through
    // EnsureLoaded; without this they would recurse without end.
    loaded_ = true;
    Load();
    // What fell due while the game was closed is delivered now.
    Poll(WallClock::UtcNow());
}

void LocalNotifications::Load() {
    folder_ = Storage::DataFolder();
    if (folder_.empty()) return;
    const std::string path = folder_ + "/" + FileName;
    // No file is the normal state of a first start, so it is not logged and ids begin at 1.
    if (!Storage::FileExists(path)) return;
    std::string error;
    auto doc = Storage::ReadJsonFile(path, &error);
    if (doc && !doc->is_object()) error = "the top level is not an object";
    if (!doc || !doc->is_object()) {
        // Moved out of the way before a later Flush writes a new schedule to the same path.
        std::string aside = Storage::MoveAside(path);
        Debug::LogError("Notifications: " + path + " is unreadable (" + error +
                        "); starting with no schedule" +
                        (aside.empty() ? "" : ", the file is kept as " + aside));
        return;
    }
    bool clean = ReadList(*doc, "scheduled", scheduled_, MaxScheduled);
    // ReadList stands first in the expression so that the shown list is read even when the
    // scheduled one had bad entries.
    clean = ReadList(*doc, "shown", shown_, MaxShown) && clean;
    // The saved nextId is used only if it is above the ids in both lists, so a new notification
    // cannot take a loaded one's id. With a highest id of 12, a saved 40 is kept, while a saved 9
    // gives 13.
    int highest = 0;
    for (auto* list : {&scheduled_, &shown_})
        for (auto& s : *list)
            highest = std::max(highest, s.id);
    auto next = doc->find("nextId");
    if (next != doc->end() && next->is_number_integer() && next->get<long long>() > highest &&
        next->get<long long>() <= INT32_MAX)
        nextId_ = static_cast<int>(next->get<long long>());
    else
        nextId_ = highest >= INT32_MAX ? 1 : highest + 1;
    if (!clean) {
        Debug::LogWarning("Notifications: " + path + ": malformed entries were dropped");
        // Has the cleaned lists written back, so the same warning does not return at the next
        // start.
        MarkDirty();
    }
}

bool LocalNotifications::Flush() {
    if (!dirty_) return true;
    dirty_ = false;  // a failed write is retried with the next change, not every frame
    // Asks again in case no folder was available at load. If there is still none, the changes stay
    // in memory and the result is false.
    if (folder_.empty()) folder_ = Storage::DataFolder();
    if (folder_.empty()) return false;
    Json doc = Json::object();
    doc["nextId"] = nextId_;
    // The whole state is rewritten each time, so what is missing from the lists disappears from
    // the file.
    Json sched = Json::array(), shown = Json::array();
    for (auto& s : scheduled_)
        sched.push_back(EntryToJson(s));
    for (auto& s : shown_)
        shown.push_back(EntryToJson(s));
    doc["scheduled"] = std::move(sched);
    doc["shown"] = std::move(shown);
    return Storage::WriteJsonFileAtomic(folder_ + "/" + FileName, doc);
}

}  // namespace engine
