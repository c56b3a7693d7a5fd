#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/ValueType.h"

namespace cd {

// Plays a scenario script against the game, headless or in a window, the way a player would:
// one command a line, `#` starts a comment, strings in double quotes. Exit codes: 0 when every
// expectation holds, 1 at the first that fails (its line and the actual value are printed), 2
// for a script that cannot be read.
class ScenarioRunner {
public:
    struct Line {
        int number = 0;
        std::string text;
        std::string command;
        std::vector<std::string> args;
    };
    // A command returns an empty string on success, or what went wrong (with the actual value).
    using Command = std::function<std::string(ScenarioRunner&, const Line&)>;

    ScenarioRunner(Game& game, std::function<void(double)> frame);

    // Commands of every subsystem register themselves, each from its own file.
    static void Register(const std::string& name, Command command);
    // Rewrites every line before it runs (the web commands' "$WEB").
    static void AddLineFilter(std::function<void(ScenarioRunner&, Line&)> filter);
    const std::string& ScriptLabel() const { return label_; }

    int RunFile(const std::filesystem::path& script);
    int RunText(const std::string& text, const std::string& label);

    Game& game() { return game_; }
    void StepFrames(int count);
    void StepSeconds(double seconds);
    // Steps frames until `done` holds or `seconds` of game time have passed.
    bool StepUntil(const std::function<bool()>& done, double seconds);
    const LogRecorder& log() const { return log_; }
    double FrameDelta() const { return 1.0 / 60.0; }

    // ---- addressing: "/Canvas/Panel/Label", "/Path:Type", "Type", "Type[#2]"
    struct Value {
        void* ptr = nullptr;
        const ValueType* type = nullptr;
    };
    GameObject* FindObject(const std::string& target, std::string& error) const;
    Component* FindComponentTarget(const std::string& target, std::string& error) const;
    // TARGET.field[.field|[i]]...
    std::optional<Value> FindField(const std::string& targetAndField, std::string& error) const;
    // Splits "TARGET.rest" where TARGET is a path or Type[#N].
    static bool SplitTarget(const std::string& text, std::string& target, std::string& rest);

private:
    std::string Execute(const Line& line);
    static std::map<std::string, Command>& Commands();

    Game& game_;
    std::function<void(double)> frame_;
    LogRecorder log_;
    std::string label_;
};

// Registers a command at start-up: `static ScenarioCommand expectFoo("expect-foo", fn);`
struct ScenarioCommand {
    ScenarioCommand(const std::string& name, ScenarioRunner::Command command) {
        ScenarioRunner::Register(name, std::move(command));
    }
};

// Helpers shared by the command files.
namespace scenario {
bool ParseBool(const std::string& text, bool& out);
bool ParseDouble(const std::string& text, double& out);
bool ParseInt(const std::string& text, int& out);
// "" when the line has exactly `count` arguments, otherwise the usage message.
std::string NeedArgs(const ScenarioRunner::Line& line, size_t count, const char* usage);
} // namespace scenario

} // namespace cd
