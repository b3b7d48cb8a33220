#include "platform/log.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
    bool enabled = true;
    bool printToStderr = true;
    int nextId = 1;
    std::vector<std::pair<int, Logger::Sink>> sinks;
};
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
    int id = State().nextId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Logger::RemoveSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
}

void Logger::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (!s.enabled) return;
    std::string text(message);
    if (s.printToStderr) {
        const char* tag =
            level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
        std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    }
    // Copy so that a sink may remove itself while being called.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

LogCapture::LogCapture() {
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
