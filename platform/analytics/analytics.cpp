// The analytics service: the three clients, the line format and the writer thread.
#include "platform/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/log.h"

namespace engine {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\t' || c == '\r') {
            out += '\\';
            out += c == '\n' ? 'n' : c == '\t' ? 't' : 'r';
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Valid UTF-8 passes as it is; a broken sequence becomes U+FFFD, so every line
            // stays valid JSON.
            size_t len = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            // The length test comes first because the loop below reads up to text[i + len - 1]; a
            // sequence cut off by the end of the text counts as broken.
            bool ok = len > 0 && i + len <= text.size();
            for (size_t k = 1; ok && k < len; ++k)
                ok = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
            if (ok && len == 3) {
                const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
                // After 0xe0 a second byte below 0xa0 would be an overlong form, and after 0xed
                // one from 0xa0 up would be a surrogate half; UTF-8 allows neither.
                ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);
            } else if (ok && len == 4) {
                const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
                // The same for four bytes: 0xf0 with a second byte below 0x90 is overlong, and
                // 0xf4 with one from 0x90 up lies beyond U+10FFFF.
                ok = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);
            }
            if (ok) {
                out.append(text.data() + i, len);
                i += len;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
    }
    out += '"';
}

// "2024-01-01T09:00:00.000Z".
void AppendTime(std::string& out, std::int64_t utcTicks) {
    DateTime t(utcTicks, DateTimeKind::Utc);
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", t.Year(), t.Month(), t.Day(),
                  t.Hour(), t.Minute(), t.Second(), t.Millisecond());
    out += buf;
}

}  // namespace

// The result has no line break; Write adds it and counts it in the file size. Whole numbers are
// written without quotes, so a property level = 3 gives "properties":{"level":3}. Keys are not
// checked for duplicates: one given twice appears twice.
std::string AnalyticsLine(std::string_view event, const AnalyticsProperties& properties,
                          std::int64_t utcTicks) {
    std::string line;
    line.reserve(96 + event.size() + properties.size() * 24);
    line += "{\"time\":";
    AppendTime(line, utcTicks);
    line += ",\"event\":";
    AppendEscaped(line, event);
    if (!properties.empty()) {
        line += ",\"properties\":{";
        bool first = true;
        for (const auto& [key, value] : properties) {
            if (!first) line += ',';
            first = false;
            AppendEscaped(line, key);
            line += ':';
            if (const std::string* s = std::get_if<std::string>(&value))
                AppendEscaped(line, *s);
            else
                line += std::to_string(std::get<std::int64_t>(value));
        }
        line += '}';
    }
    line += '}';
    return line;
}

// ============================================================================
// CLIENTS
// ============================================================================

void EventAnalyticsClient::Init(const std::string& apiKey) {
    // The key is only tested for being empty; it is neither stored nor logged.
    if (initialized_ || apiKey.empty()) return;
    initialized_ = true;
    Debug::Log("Analytics: the event client is started");
}

void EventAnalyticsClient::LogEvent(std::string_view event, const AnalyticsProperties& properties) {
    if (!initialized_) {
        ++dropped_;
        return;
    }
    std::string line = AnalyticsLine(event, properties, WallClock::UtcNow().Ticks());
    // Logged before the line is moved into the queue below, which leaves `line` without its text.
    if (logging_ && Logger::Enabled()) Debug::Log("Analytics: " + line);
    // Counts events handed to the queue, not lines on the disk; a write that fails later shows up
    // in linesLost().
    ++sent_;
    service_->Append(AnalyticsFiles::Events, std::move(line));
}

void SocialAppSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    // A call made while an answer is pending is ignored together with its callbacks. After a
    // failed initialisation both flags are false, so Init may be called again.
    if (initialized_ || initialising_) return;
    initialising_ = true;
    onInit_ = std::move(onInitComplete);
    onHide_ = std::move(onHideGame);
    // The answer comes from OnAfterUpdate: after Init in frame 10 it is due in the first update
    // whose frame count is 12 or more.
    dueFrame_ = Time::frameCount() + 2;
}

void SocialAppSdk::ActivateApp() {
    if (!initialized_) return;
    service_->Append(AnalyticsFiles::Social,
                     AnalyticsLine("fb_mobile_activate_app", {}, WallClock::UtcNow().Ticks()));
}

void AppAnalyticsPlatform::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> answer) {
    // Copied here on the calling thread, so the worker never reads status_ while SetStatus may be
    // changing it.
    const DependencyStatus status = status_;
    service_->RunOnWorker([answer = std::move(answer), status] {
        if (answer) answer(status);
    });
}

void AppAnalyticsPlatform::LogEvent(std::string_view event) {
    service_->Append(AnalyticsFiles::App, AnalyticsLine(event, {}, WallClock::UtcNow().Ticks()));
}

// ============================================================================
// SERVICE
// ============================================================================

AnalyticsService& AnalyticsService::Get() {
    return Engine::Current().System<AnalyticsService>();
}

AnalyticsService::AnalyticsService() {
    events_.service_ = this;
    social_.service_ = this;
    app_.service_ = this;
    folder_ = folderSeen_ = Application::persistentDataPath();
    threaded_ = ServiceThreadsWanted();
    // Started last, because Run uses folder_ and the queue as soon as it begins.
    if (threaded_) worker_ = std::thread([this] { Run(); });
}

// Without the worker, what was queued is written after the frame's updates and when
// flushed: the same lines in the same order, a little later (a page's files are in
// memory; a checking tool logs little).
void AnalyticsService::Drain() {
    // Work run here may queue more in its turn (an answer that logs an event).
    for (;;) {
        std::vector<Item> batch;
        std::string folder;
        {
            // Held only while the queue is taken. Write locks mutex_ itself, and so does work that
            // calls Append; the mutex is not recursive, so holding it across Write would deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
            folder = folder_;
        }
        Write(batch, folder);
    }
}

AnalyticsService::~AnalyticsService() {
    // What was logged is written before the service goes.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. Run returns only once the queue is empty, so the join below waits for the
        // remaining lines.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (!threaded_) Drain();
}

// Only the pointer `fileName` is queued, so the text must outlive the write. Write also groups
// lines by comparing this pointer, so pass the AnalyticsFiles constants rather than a temporary
// string.
void AnalyticsService::Append(const char* fileName, std::string line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Item{fileName, std::move(line), nullptr});
    }
    wake_.notify_one();
}

void AnalyticsService::RunOnWorker(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // `work` must hold a callable: Write tells a job from a line by testing item.work, and a
        // job has no file name to fall back on.
        queue_.push_back(Item{nullptr, std::string(), std::move(work)});
    }
    wake_.notify_one();
}

void AnalyticsService::LogFromWorker(LogLevel level, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    logLines_.emplace_back(level, std::move(text));
    pendingLogs_ = true;
}

// Without a worker, Drain has emptied the queue and busy_ is never set, so the wait ends at once.
// Do not call it from work running on the worker: busy_ stays true until that work returns, so it
// can only time out.
bool AnalyticsService::Flush(double seconds) {
    if (!threaded_) Drain();
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return queue_.empty() && !busy_; });
}

std::int64_t AnalyticsService::linesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

std::int64_t AnalyticsService::linesLost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lost_;
}

void AnalyticsService::OnAfterUpdate() {
    // Drained before the folder check below, so lines queued up to now still go to the folder
    // known so far.
    if (!threaded_) Drain();
    if (folderSeen_ != Application::persistentDataPath()) {
        folderSeen_ = Application::persistentDataPath();
        std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folderSeen_;
    }
    // The atomic flag spares a frame without worker messages from locking the mutex. It is cleared
    // under the same lock as the swap, so a message added afterwards sets it again.
    if (pendingLogs_) {
        std::vector<std::pair<LogLevel, std::string>> lines;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines.swap(logLines_);
            pendingLogs_ = false;
        }
        for (auto& [level, text] : lines)
            Logger::Write(level, text);
    }
    if (social_.initialising_ && Time::frameCount() >= social_.dueFrame_) {
        // Both flags are settled before the callback runs, so the callback can call ActivateApp
        // straight away. It is called after a failure too and has to ask IsInitialized().
        social_.initialising_ = false;
        social_.initialized_ = social_.available_;
        if (social_.onInit_) social_.onInit_();
    }
    // Read once, since the worker may raise it meanwhile. Only the increase is reported: with 3
    // already reported and 5 lost, the message says 2.
    const std::int64_t lost = lostSeen_;
    if (lost > reportedLost_) {
        Debug::LogError("Analytics: " + std::to_string(lost - reportedLost_) +
                        " line(s) could not be written to the data folder");
        reportedLost_ = lost;
    }
}

void AnalyticsService::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping with lines still queued does not return here; they are written first and the
        // loop comes round again.
        if (queue_.empty()) {
            if (stop_) return;
            continue;
        }
        std::vector<Item> batch(std::make_move_iterator(queue_.begin()),
                                std::make_move_iterator(queue_.end()));
        queue_.clear();
        const std::string folder = folder_;
        // Set before the mutex is released: the queue is already empty, and without this flag
        // Flush would report success while the batch is still being written.
        busy_ = true;
        lock.unlock();
        Write(batch, folder);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

// The lines of a batch are gathered per file and appended with one write each,
// in the order they were logged; a file is rotated before a line would take it
// past the limit.
void AnalyticsService::Write(std::vector<Item>& batch, const std::string& folder) {
    struct Pending {
        const char* file;
        std::string path;
        std::string text;
        std::int64_t size = -1;  // of the file on the disk, once looked at
        int lines = 0;
    };
    std::vector<Pending> files;
    std::int64_t written = 0, lost = 0;
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so is_directory is asked
    // first. Without a folder the batch's lines count as lost, but its work still runs.
    const bool haveFolder = !folder.empty() && (std::filesystem::is_directory(folder, ec) ||
                                                std::filesystem::create_directories(folder, ec));
    // Writes and empties one file's gathered text. The file is opened by path each time and closed
    // again, so no descriptor still points at a file that has been renamed. A short write
    // continues with the rest, and an interrupted one is retried.
    auto append = [&](Pending& p) {
        if (p.text.empty()) return;
        int fd = ::open(p.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        const char* data = p.text.data();
        size_t left = p.text.size();
        while (ok && left > 0) {
            ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) {
                data += n;
                left -= static_cast<size_t>(n);
            }
        }
        if (fd >= 0) ::close(fd);
        (ok ? written : lost) += p.lines;
        if (ok) p.size += static_cast<std::int64_t>(p.text.size());
        p.text.clear();
        p.lines = 0;
    };
    auto flushAll = [&] {
        for (Pending& p : files)
            append(p);
    };
    for (Item& item : batch) {
        if (item.work) {
            // Work may log in its turn; what came before it is on the disk first.
            flushAll();
            item.work();
            continue;
        }
        if (!haveFolder) {
            ++lost;
            continue;
        }
        Pending* p = nullptr;
        for (Pending& f : files)
            if (f.file == item.file) p = &f;
        if (!p) {
            files.push_back(Pending{item.file, folder + "/" + item.file, std::string(), -1, 0});
            // Valid for this item only, since a later push_back may move the elements; that is why
            // each item searches `files` again.
            p = &files.back();
            struct stat st {};
            p->size = ::stat(p->path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
        }
        const std::int64_t lineSize = static_cast<std::int64_t>(item.line.size()) + 1;
        // Gathered text counts as if already written. With 1,048,000 bytes on the disk, 500
        // gathered and a line of 100 with its break, the sum 1,048,600 passes 1,048,576, so the
        // file is rotated. The second test keeps an empty file from being rotated when a single
        // line is larger than the limit.
        if (p->size + static_cast<std::int64_t>(p->text.size()) + lineSize > AnalyticsFiles::RotateBytes &&
            p->size + static_cast<std::int64_t>(p->text.size()) > 0) {
            // The gathered lines belong to the old file, so they are written before the rename;
            // the next append creates the new file.
            append(*p);
            std::rename(p->path.c_str(), (p->path + ".1").c_str());
            p->size = 0;
        }
        p->text += item.line;
        p->text += '\n';
        ++p->lines;
    }
    flushAll();
    // Callers must not hold mutex_ here. The totals are added once per batch, and lostSeen_
    // repeats lost_ so that OnAfterUpdate can read it without locking.
    std::lock_guard<std::mutex> lock(mutex_);
    written_ += written;
    lost_ += lost;
    lostSeen_ = lost_;
}

}  // namespace engine
