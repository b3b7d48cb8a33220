// Analytics clients: the event-analytics client the game reports to, a social
// network's app SDK and an app-analytics platform, each appending one JSON line
// per event to its own file in the data folder.
//
// Lines are written by the service's writer thread, so logging an event costs
// the frame only the building of its line; an engine made without service
// threads (a page, the checking tools) writes them on the main thread instead,
// the same lines in the same order. A file that would pass 1 MB is
// renamed to "<name>.1" (replacing the one before) and a new one started.
// Properties keep the order they were given in. API keys and other identifiers
// are never written to a file or the log. Clients are used from the main
// thread, except where a callback says it runs on the worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace engine {

// A property value: text, or a whole number.
using AnalyticsValue = std::variant<std::string, std::int64_t>;
using AnalyticsProperties = std::vector<std::pair<std::string, AnalyticsValue>>;

namespace AnalyticsFiles {
inline constexpr const char* Events = "analytics-events.jsonl";
inline constexpr const char* Social = "analytics-social.jsonl";
inline constexpr const char* App = "analytics-app.jsonl";
// The size a file may reach before it is rotated.
inline constexpr std::int64_t RotateBytes = 1 << 20;
}  // namespace AnalyticsFiles

// {"time": "2024-01-01T09:00:00.000Z", "event": name, "properties": {...}}; the
// properties are left out when there are none.
std::string AnalyticsLine(std::string_view event, const AnalyticsProperties& properties,
                          std::int64_t utcTicks);

class AnalyticsService;

// The event-analytics client (the one with an API key). Events before Init are dropped.
class EventAnalyticsClient {
public:
    // Console logging of every event sent.
    void SetLogging(bool logging) { logging_ = logging; }
    // Starts the client; a second call, or an empty key, does nothing.
    void Init(const std::string& apiKey);
    bool initialized() const { return initialized_; }
    void LogEvent(std::string_view event, const AnalyticsProperties& properties);
    int eventsSent() const { return sent_; }
    int eventsDropped() const { return dropped_; }

private:
    friend class AnalyticsService;
    AnalyticsService* service_ = nullptr;
    bool logging_ = false;
    bool initialized_ = false;
    int sent_ = 0;
    int dropped_ = 0;
};

// The social network's app SDK: initialisation answers in a later frame, on the
// main thread; then the game announces that the app was activated.
class SocialAppSdk {
public:
    bool IsInitialized() const { return initialized_; }
    // `onHideGame` is told when the SDK covers the game with a screen of its own (false)
    // and uncovers it (true); the local SDK never covers it.
    void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideGame);
    void ActivateApp();
    // Whether initialisation succeeds (tests turn it off).
    void SetAvailable(bool available) { available_ = available; }

private:
    friend class AnalyticsService;
    AnalyticsService* service_ = nullptr;
    bool initialized_ = false;
    bool initialising_ = false;
    bool available_ = true;
    std::function<void()> onInit_;
    std::function<void(bool)> onHide_;
    std::uint64_t dueFrame_ = 0;
};

ENGINE_ENUM(DependencyStatus, Available = 0, UnavailableDisabled = 1, UnavailableInvalid = 2,
            UnavailableMissing = 3, UnavailablePermission = 4, UnavailableUpdaterequired = 5,
            UnavailableUpdating = 6, UnavailableOther = 7)

// The app-analytics platform: a dependency check answered on the worker thread (where
// the service has none, on the main thread in a later frame), then events by name.
// LogEvent may be called from any thread.
class AppAnalyticsPlatform {
public:
    // `answer` runs where the service's queued work runs.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> answer);
    void LogEvent(std::string_view event);
    // The status the next check answers (tests).
    void SetStatus(DependencyStatus status) { status_ = status; }

private:
    friend class AnalyticsService;
    AnalyticsService* service_ = nullptr;
    DependencyStatus status_ = DependencyStatus::Available;
};

class AnalyticsService : public EngineSystem {
public:
    // The current engine's service.
    static AnalyticsService& Get();

    AnalyticsService();
    ~AnalyticsService() override;

    EventAnalyticsClient& events() { return events_; }
    SocialAppSdk& social() { return social_; }
    AppAnalyticsPlatform& app() { return app_; }

    // Queues a line for a file of the data folder (any thread).
    void Append(const char* fileName, std::string line);
    // Runs work on the worker thread, or without one on the main thread after the frame's
    // updates (call from any thread).
    void RunOnWorker(std::function<void()> work);
    // A log line from the worker, written by the main thread in its next frame.
    void LogFromWorker(LogLevel level, std::string text);
    // Waits until everything queued has been written or run; false after `seconds`.
    bool Flush(double seconds = 5.0);
    // Lines written, and lines lost because a file could not be written.
    std::int64_t linesWritten() const;
    std::int64_t linesLost() const;

    void OnAfterUpdate() override;

private:
    struct Item {
        const char* file = nullptr;
        std::string line;
        std::function<void()> work;
    };
    void Run();
    void Write(std::vector<Item>& batch, const std::string& folder);
    void Drain();

    EventAnalyticsClient events_;
    SocialAppSdk social_;
    AppAnalyticsPlatform app_;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Item> queue_;
    std::vector<std::pair<LogLevel, std::string>> logLines_;
    std::string folder_;  // the data folder the queued lines belong to
    bool busy_ = false;
    bool stop_ = false;
    std::int64_t written_ = 0;
    std::int64_t lost_ = 0;
    std::int64_t reportedLost_ = 0;  // main thread
    std::string folderSeen_;         // main thread
    std::atomic<bool> pendingLogs_{false};
    std::atomic<std::int64_t> lostSeen_{0};
    bool threaded_ = true;  // false: the queue is written on the main thread, in the frame
    std::thread worker_;
};

}  // namespace engine
