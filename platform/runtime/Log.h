#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cd {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's three-level log. Every line goes to each sink in the order they were added;
// the default sink writes to standard error. Tests add a recording sink to assert messages.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Returns a handle for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int handle);
    // Whether lines are also printed on standard error (on by default).
    static void SetEchoToStderr(bool echo);
    static void SetMinimumEchoLevel(LogLevel level);
};

// Records every line while it lives; used by tests and the scenario runner.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view substring) const;
    bool Contains(LogLevel level, std::string_view substring) const;
    size_t Count(std::string_view substring) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int handle_ = -1;
};

} // namespace cd
