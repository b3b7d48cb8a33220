// Logging with three levels. The game writes its diagnostic lines here; a
// release build switches logging off entirely at start-up, and tests attach a
// capture to read what was written.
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
    // Whether anything is written; true until switched off.
    static void SetEnabled(bool enabled);
    static bool Enabled();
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
