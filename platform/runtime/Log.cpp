/*
 * Prints a log line to standard error if the echo settings allow it, then hands the same line to
 * the registered sinks. One shared state holds the sinks, the next handle and the echo settings,
 * with no lock around it, so callers must keep to one thread at a time. LogRecorder is a sink
 * itself: it collects lines from construction to destruction and searches them afterwards.
 */
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace cd {
namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextHandle = 1;
    bool echo = true;
    LogLevel minimumEcho = LogLevel::Info;
};

// Built on first use, so a static object elsewhere may log during start-up.
LogState& State() {
    static LogState state;
    return state;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    LogLine line{level, std::string(text)};
    // The minimum level limits only the echo: at Warning, an Info line is not printed but still
    // reaches the sinks.
    if (state.echo && level >= state.minimumEcho) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.text.c_str());
    }
    // Copy so that a sink may add or remove sinks while being called.
    auto sinks = state.sinks;
    for (auto& [handle, sink] : sinks) {
        sink(line);
    }
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    int handle = state.nextHandle++;
    state.sinks.emplace_back(handle, std::move(sink));
    return handle;
}

void Log::RemoveSink(int handle) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [handle](const auto& entry) { return entry.first == handle; });
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}
void Log::SetMinimumEchoLevel(LogLevel level) {
    State().minimumEcho = level;
}

LogRecorder::LogRecorder() {
    // The sink captures this, so the destructor must remove it before lines_ goes away.
    handle_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogRecorder::~LogRecorder() {
    Log::RemoveSink(handle_);
}

bool LogRecorder::Contains(std::string_view substring) const {
    return Count(substring) > 0;
}

bool LogRecorder::Contains(LogLevel level, std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(substring) != std::string::npos;
    });
}

size_t LogRecorder::Count(std::string_view substring) const {
    // Counts lines, not occurrences: "aa" searched for "a" adds one.
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(substring) != std::string::npos;
    }));
}

} // namespace cd
