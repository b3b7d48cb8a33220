/*
 * Routes each log line to up to three places: the log file, standard error and the registered
 * sinks. Logger::Write is the centre: warnings and errors go to the file first, and only then does
 * the enabled switch decide whether the line also goes to standard error and the sinks. All
 * settings live in one static state, with a mutex around the file part. The file is replaced by a
 * fresh one when the next line would take it past its limit. LogCapture is a sink that stores
 * lines for as long as the object lives.
 */
#include "platform/log.h"

#include <time.h>

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
struct LogFile {
    std::mutex mutex;  // the one part another thread may reach (a library's callback)
    std::string path;
    std::FILE* file = nullptr;
    // Counted here as lines are written, so the limit can be checked without asking the file
    // system.
    std::size_t size = 0;
    std::size_t maxBytes = Logger::kFileBytes;
};

struct LogState {
    bool enabled = true;
    bool printToStderr = true;
    int nextId = 1;
    std::vector<std::pair<int, Logger::Sink>> sinks;
    LogFile file;
};
// Built on first use, so logging also works from constructors of static objects in other source
// files.
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Logger::SetEnabled(bool enabled) {
    State().enabled = enabled;
}
bool Logger::Enabled() {
    return State().enabled;
}
void Logger::SetPrintToStderr(bool print) {
    State().printToStderr = print;
}

int Logger::AddSink(Sink sink) {
    // Numbers start at 1 and are not handed out again, so an old id cannot remove a newer sink.
    int id = State().nextId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Logger::RemoveSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == id) {
            // Erasing invalidates the iterator, hence the return at once. An unknown id does
            // nothing.
            sinks.erase(it);
            return;
        }
}

namespace {

const char* Tag(LogLevel level) {
    return level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
}

// Opens `path` for appending (closed on exec, so a launched browser does not hold it).
std::FILE* OpenForAppend(const std::string& path, std::size_t& size) {
    std::FILE* f = std::fopen(path.c_str(), "ae");
    if (!f) return nullptr;
    // Append mode need not report the end of the file as the position before the first write, so
    // the seek makes ftell give the existing length.
    std::fseek(f, 0, SEEK_END);
    long at = std::ftell(f);
    size = at > 0 ? static_cast<std::size_t>(at) : 0;
    return f;
}

void WriteToFile(LogFile& lf, LogLevel level, std::string_view message) {
    std::lock_guard<std::mutex> lock(lf.mutex);
    // Checked under the lock, since SetFile may close the file from another thread.
    if (!lf.file) return;
    char stamp[32] = "";
    const time_t now = ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = fmt::format("{} {}: {}\n", stamp, Tag(level), message);
    // With a limit of 100, a file of 80 takes a line of 20, while one of 90 is rolled over first.
    // An empty file takes even a line longer than the limit, as a new file would not help.
    if (lf.size > 0 && lf.size + line.size() > lf.maxBytes) {
        // Keep one older file beside the current one.
        std::fclose(lf.file);
        lf.file = nullptr;
        std::rename(lf.path.c_str(), (lf.path + ".1").c_str());
        lf.file = OpenForAppend(lf.path, lf.size);
        // When reopening fails the file stays closed, and further lines skip it until SetFile is
        // called again.
        if (!lf.file) return;
    }
    if (std::fwrite(line.data(), 1, line.size(), lf.file) == line.size()) lf.size += line.size();
    std::fflush(lf.file);  // a crash right after still leaves the line
}

}  // namespace

bool Logger::SetFile(const std::string& path, std::size_t maxBytes) {
    LogFile& lf = State().file;
    std::lock_guard<std::mutex> lock(lf.mutex);
    if (lf.file) std::fclose(lf.file);
    lf.file = nullptr;
    // Cleared before the attempt and set only after success, so File() is empty when opening
    // fails.
    lf.path.clear();
    lf.size = 0;
    if (path.empty()) return true;
    lf.file = OpenForAppend(path, lf.size);
    if (!lf.file) return false;
    lf.path = path;
    lf.maxBytes = maxBytes > 0 ? maxBytes : kFileBytes;
    return true;
}

const std::string& Logger::File() {
    return State().file.path;
}

void Logger::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (level != LogLevel::Info) WriteToFile(s.file, level, message);
    if (!s.enabled) return;
    // A string_view need not end in a zero byte, which %s relies on, so the text is copied into a
    // string first.
    std::string text(message);
    if (s.printToStderr) std::fprintf(stderr, "[%s] %s\n", Tag(level), text.c_str());
    // Copy so that a sink may remove itself while being called.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

namespace detail {
void LogFailure(std::string_view message, const char* file, int line) {
    std::string_view where(file);
    const size_t slash = where.find_last_of('/');
    if (slash != std::string_view::npos) where.remove_prefix(slash + 1);
    Logger::Write(LogLevel::Error, fmt::format("{} ({}:{})", message, where, line));
}
}  // namespace detail

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why the class cannot be copied and the
    // destructor has to remove the sink.
    sink_ = Logger::AddSink([this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Logger::RemoveSink(sink_);
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
