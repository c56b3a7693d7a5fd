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

    // ---- addressing: "/Canvas/Panel/Label", "/Path:Type", "Type", "Type[#2]", "=Name",
    // "@Tag", "@Tag#1" (the object forms may add ":Type"), or a reference field of any of them,
    // "MainMenuHandler.RateUsPanel", which stands for what it refers to.
    struct Target {
        GameObject* object = nullptr;
        Component* component = nullptr; // null when the target names the object as a whole
    };
    // `absent` (when given) tells a target that names nothing in the scene now (a missing
    // object, an empty reference) from a target that cannot be read (an unknown type or field).
    std::optional<Target> Resolve(const std::string& target, std::string& error,
                                  bool* absent = nullptr) const;
    GameObject* FindObject(const std::string& target, std::string& error) const;
    Component* FindComponentTarget(const std::string& target, std::string& error) const;

    struct Value {
        void* ptr = nullptr;
        const ValueType* type = nullptr;
        Component* enabledOf = nullptr; // set (and ptr, type empty) for a component's ".enabled"
    };
    // TARGET.field[.field|[i]]...
    std::optional<Value> FindField(const std::string& targetAndField, std::string& error,
                                   bool* absent = nullptr) const;
    static std::string ValueText(const Value& value);
    static bool SetValueText(const Value& value, const std::string& text, std::string& error);
    // Splits "TARGET.rest" where TARGET is a path, =Name, @Tag#N or Type[#N].
    static bool SplitTarget(const std::string& text, std::string& target, std::string& rest);

    // Set when a signal asks the run to stop: the frame in progress ends and the script fails.
    static void RequestStop(int signal);
    static int StopSignal();

private:
    std::string Execute(const Line& line);
    static std::map<std::string, Command>& Commands();
    GameObject* FindObjectByName(const std::string& name) const;
    GameObject* FindObjectByTag(const std::string& tagAndIndex, std::string& error) const;

    // Frames a step command asked for but did not get (the game stopped or a stop was asked).
    int framesMissed_ = 0;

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
// A number a float can hold (what the game's fields and positions are); inf, nan, 1e39 fail.
bool ParseDouble(const std::string& text, double& out);
// Whole numbers in the range of an int; anything else (4294967296, 1.5, "") is refused.
bool ParseInt(const std::string& text, int& out);
// A reason a script line is unreadable rather than failing: the runner exits with 2 for it.
std::string Unreadable(const std::string& why);
// Whether a command's failure is one of those (its usage message is one too).
bool IsUnreadable(const std::string& failure);
// "" when the line has exactly `count` arguments, otherwise the usage message.
std::string NeedArgs(const ScenarioRunner::Line& line, size_t count, const char* usage);
} // namespace scenario

} // namespace cd
