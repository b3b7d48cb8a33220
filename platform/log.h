// Logging with three levels. The game writes its diagnostic lines here; a
// release build switches the console off at start-up, while warnings and errors
// still go to a small log file in the player's data folder (so a bug report has
// something in it), and tests attach a capture to read what was written.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Logger {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    // Whether lines reach standard error and the sinks; true until switched off. Warnings
    // and errors reach the log file either way.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Warnings and errors are also appended to `path`, one dated line each. When the file
    // would pass `maxBytes` it is kept as "<path>.1" (replacing the one kept before) and a
    // new file is begun, so the two never hold much more than twice that. An empty path
    // closes the file. False (and no file) when it cannot be opened.
    static constexpr std::size_t kFileBytes = 256 * 1024;
    static bool SetFile(const std::string& path, std::size_t maxBytes = kFileBytes);
    static const std::string& File();
    // Whether the default sink prints to standard error (true by default).
    static void SetPrintToStderr(bool print);
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void Write(LogLevel level, std::string_view message);
};

namespace Debug {
inline void Log(std::string_view message) {
    Logger::Write(LogLevel::Info, message);
}
inline void LogWarning(std::string_view message) {
    Logger::Write(LogLevel::Warning, message);
}
inline void LogError(std::string_view message) {
    Logger::Write(LogLevel::Error, message);
}
template <class... A>
void LogFormat(fmt::format_string<A...> f, A&&... args) {
    if (Logger::Enabled()) Logger::Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
}  // namespace Debug

// Bad data, not a broken contract: when `cond` holds, logs `msg` as an error (with the
// file and line) and returns `ret`, something safe the caller can go on with. For a
// function returning nothing leave `ret` empty: QUEN_FAIL_IF(!clip, , "no clip").
#define QUEN_FAIL_IF(cond, ret, msg)                                 \
    do {                                                             \
        if (cond) {                                                  \
            ::engine::detail::LogFailure((msg), __FILE__, __LINE__); \
            return ret;                                              \
        }                                                            \
    } while (false)

namespace detail {
void LogFailure(std::string_view message, const char* file, int line);
}  // namespace detail

// Collects every line written while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    // Number of lines containing `text` (at `level`, or any level).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sink_ = -1;
};

}  // namespace engine
