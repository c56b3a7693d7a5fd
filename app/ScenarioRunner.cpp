#include "app/ScenarioRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

bool Tokenize(const std::string& text, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            break;
        }
        std::string token;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    token += text[i + 1];
                    i += 2;
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    token += text[i++];
                }
            }
            if (!closed) {
                error = "a string is not closed";
                return false;
            }
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                token += text[i++];
            }
        }
        out.push_back(std::move(token));
    }
    return true;
}

// Values compare as numbers where both read as numbers (each of a list of numbers within a
// small tolerance), otherwise as text.
bool SameValue(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return true;
    }
    std::istringstream a(actual), e(expected);
    double x = 0, y = 0;
    int count = 0;
    while (true) {
        bool gotA = static_cast<bool>(a >> x);
        bool gotE = static_cast<bool>(e >> y);
        if (!gotA && !gotE) {
            return count > 0 && a.eof() && e.eof();
        }
        if (gotA != gotE || std::fabs(x - y) > 1e-4 * std::max(1.0, std::fabs(y))) {
            return false;
        }
        ++count;
    }
}

const FieldInfo* FindFieldOnObject(GameObject* object, const std::string& field,
                                   Component*& owner) {
    for (const auto& c : object->Components()) {
        if (const FieldInfo* f = c->Type().FindField(field)) {
            owner = c.get();
            return f;
        }
    }
    return nullptr;
}

} // namespace

namespace scenario {
bool ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "on") {
        out = true;
        return true;
    }
    if (text == "false" || text == "off") {
        out = false;
        return true;
    }
    return false;
}
bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}
bool ParseInt(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    out = static_cast<int>(v);
    return !text.empty() && end == text.c_str() + text.size();
}
std::string NeedArgs(const ScenarioRunner::Line& line, size_t count, const char* usage) {
    return line.args.size() == count ? "" : std::string("usage: ") + usage;
}
} // namespace scenario

ScenarioRunner::ScenarioRunner(Game& game, std::function<void(double)> frame)
    : game_(game), frame_(std::move(frame)) {}

std::map<std::string, ScenarioRunner::Command>& ScenarioRunner::Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

void ScenarioRunner::Register(const std::string& name, Command command) {
    Commands()[name] = std::move(command);
}

static std::vector<std::function<void(ScenarioRunner&, ScenarioRunner::Line&)>> lineFilters;
void ScenarioRunner::AddLineFilter(std::function<void(ScenarioRunner&, Line&)> filter) {
    lineFilters.push_back(std::move(filter));
}

void ScenarioRunner::StepFrames(int count) {
    for (int i = 0; i < count && game_.Running(); ++i) {
        frame_(FrameDelta());
    }
}

void ScenarioRunner::StepSeconds(double seconds) {
    StepFrames(static_cast<int>(std::lround(seconds / FrameDelta())));
}

bool ScenarioRunner::StepUntil(const std::function<bool()>& done, double seconds) {
    double start = game_.runtime().clock().time;
    int guard = static_cast<int>(seconds / FrameDelta()) * 4 + 600; // also ends at time scale 0
    while (!done()) {
        if (game_.runtime().clock().time - start > seconds + 1e-9 || guard-- <= 0) {
            return false;
        }
        frame_(FrameDelta());
    }
    return true;
}

int ScenarioRunner::RunFile(const std::filesystem::path& script) {
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "cannot read the scenario %s\n", script.string().c_str());
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return RunText(text.str(), script.string());
}

int ScenarioRunner::RunText(const std::string& text, const std::string& label) {
    label_ = label;
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> tokens;
        std::string error;
        if (!Tokenize(raw, tokens, error)) {
            std::fprintf(stderr, "%s:%d: %s\n  %s\n", label.c_str(), number, error.c_str(),
                         raw.c_str());
            return 2;
        }
        if (tokens.empty()) {
            continue;
        }
        Line line{number, raw, tokens[0], {tokens.begin() + 1, tokens.end()}};
        if (!Commands().count(line.command) && line.command != "scene") {
            std::fprintf(stderr, "%s:%d: unknown command \"%s\"\n  %s\n", label.c_str(), number,
                         line.command.c_str(), raw.c_str());
            return 2;
        }
        if (line.command == "scene" && !lines.empty()) {
            std::fprintf(stderr, "%s:%d: \"scene\" can only be the first command\n", label.c_str(),
                         number);
            return 2;
        }
        lines.push_back(std::move(line));
    }
    std::string firstScene = Game::kFirstScene;
    size_t first = 0;
    if (!lines.empty() && lines[0].command == "scene") {
        if (lines[0].args.size() != 1) {
            std::fprintf(stderr, "%s:%d: usage: scene NAME\n", label.c_str(), lines[0].number);
            return 2;
        }
        firstScene = lines[0].args[0];
        first = 1;
    }
    if (!game_.Boot(firstScene)) {
        std::fprintf(stderr, "%s: the scene %s did not load\n", label.c_str(), firstScene.c_str());
        return 1;
    }
    for (size_t i = first; i < lines.size(); ++i) {
        std::string failure = Execute(lines[i]);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s:%d: FAILED: %s\n  %s\n", label.c_str(), lines[i].number,
                         failure.c_str(), lines[i].text.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "%s: all %zu lines passed\n", label.c_str(), lines.size());
    return 0;
}

std::string ScenarioRunner::Execute(const Line& line) {
    if (!game_.Running()) {
        return "the game is not running";
    }
    Line filtered = line;
    for (auto& filter : lineFilters) {
        filter(*this, filtered);
    }
    // A command is one event: what it writes, or makes the game write, commits as it returns.
    CommitScope scope;
    return Commands().at(line.command)(*this, filtered);
}

// ---------------------------------------------------------------- addressing

bool ScenarioRunner::SplitTarget(const std::string& text, std::string& target, std::string& rest) {
    size_t start = 0;
    if (!text.empty() && text[0] == '/') {
        start = text.rfind('/');
    } else {
        size_t hash = text.find("[#");
        if (hash != std::string::npos) {
            start = text.find(']', hash);
            if (start == std::string::npos) {
                return false;
            }
        }
    }
    size_t dot = text.find('.', start);
    target = text.substr(0, dot);
    rest = dot == std::string::npos ? "" : text.substr(dot + 1);
    return true;
}

GameObject* ScenarioRunner::FindObject(const std::string& target, std::string& error) const {
    if (!target.empty() && target[0] == '/') {
        std::string path = target.substr(0, target.find(':'));
        GameObject* object = game_.runtime().FindByPath(path);
        if (!object) {
            error = "no object at " + path;
        }
        return object;
    }
    Component* c = FindComponentTarget(target, error);
    return c ? c->gameObject() : nullptr;
}

Component* ScenarioRunner::FindComponentTarget(const std::string& target,
                                               std::string& error) const {
    if (!target.empty() && target[0] == '/') {
        size_t colon = target.find(':');
        GameObject* object = game_.runtime().FindByPath(target.substr(0, colon));
        if (!object) {
            error = "no object at " + target.substr(0, colon);
            return nullptr;
        }
        if (colon == std::string::npos) {
            if (object->Components().empty()) {
                error = target + " has no components";
                return nullptr;
            }
            return object->Components().front().get();
        }
        std::string typeName = target.substr(colon + 1);
        const TypeInfo* type = TypeRegistry::Find(typeName);
        Component* c = type ? object->GetComponent(*type) : nullptr;
        if (!c) {
            error = target.substr(0, colon) + " has no " + typeName;
        }
        return c;
    }
    std::string typeName = target;
    int nth = 0;
    size_t hash = target.find("[#");
    if (hash != std::string::npos) {
        typeName = target.substr(0, hash);
        if (!scenario::ParseInt(target.substr(hash + 2, target.find(']') - hash - 2), nth)) {
            error = "bad index in " + target;
            return nullptr;
        }
    }
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        error = "no component type " + typeName;
        return nullptr;
    }
    Component* c = game_.runtime().FindComponent(*type, nth, true);
    if (!c) {
        int count = static_cast<int>(game_.runtime().FindComponents(*type, true).size());
        error = "no " + target + " in the scene (it holds " + std::to_string(count) + ")";
    }
    return c;
}

std::optional<ScenarioRunner::Value> ScenarioRunner::FindField(const std::string& text,
                                                               std::string& error) const {
    std::string target, chain;
    if (!SplitTarget(text, target, chain) || chain.empty()) {
        error = "expected TARGET.field, got " + text;
        return std::nullopt;
    }
    // The first step names a field of the target component (or of any component on a path).
    size_t end = chain.find_first_of(".[");
    std::string first = chain.substr(0, end);
    std::string steps = end == std::string::npos ? "" : chain.substr(end);
    Component* owner = nullptr;
    const FieldInfo* field = nullptr;
    if (target[0] == '/' && target.find(':') == std::string::npos) {
        GameObject* object = FindObject(target, error);
        if (!object) {
            return std::nullopt;
        }
        field = FindFieldOnObject(object, first, owner);
    } else {
        owner = FindComponentTarget(target, error);
        if (!owner) {
            return std::nullopt;
        }
        field = owner->Type().FindField(first);
    }
    if (!field) {
        error = target + " has no field " + first;
        return std::nullopt;
    }
    Value value{field->address(owner), field->type};
    size_t i = 0;
    while (i < steps.size()) {
        if (steps[i] == '[') {
            size_t close = steps.find(']', i);
            int index = 0;
            if (close == std::string::npos ||
                !scenario::ParseInt(steps.substr(i + 1, close - i - 1), index)) {
                error = "bad index in " + text;
                return std::nullopt;
            }
            if (!value.type->ElementType()) {
                error = first + " is not a list";
                return std::nullopt;
            }
            size_t size = value.type->Size(value.ptr);
            if (index < 0 || static_cast<size_t>(index) >= size) {
                error = "index " + std::to_string(index) + " is outside the list of " +
                        std::to_string(size);
                return std::nullopt;
            }
            value = Value{value.type->At(value.ptr, static_cast<size_t>(index)),
                          value.type->ElementType()};
            i = close + 1;
            continue;
        }
        // ".name": a field of the component (or object) the current value refers to.
        size_t next = steps.find_first_of(".[", i + 1);
        std::string name =
            steps.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
        i = next == std::string::npos ? steps.size() : next;
        if (const StructInfo* s = value.type->Struct()) {
            const MemberInfo* m = s->FindMember(name);
            if (!m) {
                error = "no field " + name + " in " + text;
                return std::nullopt;
            }
            value = Value{m->address(value.ptr), m->type};
            continue;
        }
        Component* c = value.type->ReferencedComponent(value.ptr);
        const FieldInfo* f = nullptr;
        if (c) {
            f = c->Type().FindField(name);
        } else if (GameObject* o = value.type->ReferencedObject(value.ptr)) {
            f = FindFieldOnObject(o, name, c);
        } else if (value.type->IsReference()) {
            error = "the reference before ." + name + " is null";
            return std::nullopt;
        }
        if (!f) {
            error = "no field " + name + " in " + text;
            return std::nullopt;
        }
        value = Value{f->address(c), f->type};
    }
    return value;
}

// ---------------------------------------------------------------- core commands

namespace {

using Line = ScenarioRunner::Line;
using scenario::NeedArgs;

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

Component* ComponentWithField(GameObject* object, const char* field) {
    for (const auto& c : object->Components()) {
        if (c->Type().FindField(field)) {
            return c.get();
        }
    }
    return nullptr;
}

ScenarioCommand runCommand("run", [](ScenarioRunner& r, const Line& l) -> std::string {
    double seconds = 0;
    if (l.args.size() != 1 || !scenario::ParseDouble(l.args[0], seconds) || seconds < 0) {
        return "usage: run SECONDS";
    }
    r.StepSeconds(seconds);
    return "";
});

ScenarioCommand framesCommand("frames", [](ScenarioRunner& r, const Line& l) -> std::string {
    int n = 0;
    if (l.args.size() != 1 || !scenario::ParseInt(l.args[0], n) || n < 0) {
        return "usage: frames N";
    }
    r.StepFrames(n);
    return "";
});

ScenarioCommand restartCommand("restart", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 0, "restart"); !e.empty()) {
        return e;
    }
    return r.game().Boot(Game::kFirstScene) ? "" : "the first scene did not load after restart";
});

ScenarioCommand callCommand("call", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (l.args.empty() || l.args.size() > 2) {
        return "usage: call TARGET.Operation [ARG]";
    }
    std::string target, op, error;
    ScenarioRunner::SplitTarget(l.args[0], target, op);
    if (op.empty()) {
        return "usage: call TARGET.Operation [ARG]";
    }
    Component* c = nullptr;
    const OpInfo* info = nullptr;
    if (target[0] == '/' && target.find(':') == std::string::npos) {
        GameObject* object = r.FindObject(target, error);
        if (!object) {
            return error;
        }
        for (const auto& comp : object->Components()) {
            if ((info = comp->Type().FindOp(op))) {
                c = comp.get();
                break;
            }
        }
    } else if ((c = r.FindComponentTarget(target, error))) {
        info = c->Type().FindOp(op);
    }
    if (!c && !error.empty()) {
        return error;
    }
    if (!info) {
        return target + " has no operation " + op;
    }
    OpArg arg;
    if (l.args.size() == 2) {
        const std::string& text = l.args[1];
        double d = 0;
        bool b = false;
        switch (info->arg) {
        case OpArgKind::Int:
            if (!scenario::ParseDouble(text, d)) {
                return "expected an integer argument";
            }
            arg = static_cast<int>(d);
            break;
        case OpArgKind::Float:
            if (!scenario::ParseDouble(text, d)) {
                return "expected a number argument";
            }
            arg = static_cast<float>(d);
            break;
        case OpArgKind::Bool:
            if (!scenario::ParseBool(text, b)) {
                return "expected true or false";
            }
            arg = b;
            break;
        case OpArgKind::String:
            arg = text;
            break;
        case OpArgKind::None:
            return op + " takes no argument";
        }
    } else if (info->arg != OpArgKind::None) {
        return op + " needs an argument";
    }
    info->call(c, arg);
    return "";
});

ScenarioCommand setCommand("set", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (l.args.size() != 2) {
        return "usage: set TARGET.field VALUE";
    }
    std::string error;
    auto value = r.FindField(l.args[0], error);
    if (!value) {
        return error;
    }
    if (!value->type->FromText(value->ptr, l.args[1], error)) {
        return error;
    }
    return "";
});

ScenarioCommand expectCommand("expect", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (l.args.size() != 2) {
        return "usage: expect TARGET.field VALUE";
    }
    std::string error;
    auto value = r.FindField(l.args[0], error);
    if (!value) {
        return error;
    }
    std::string actual = value->type->ToText(value->ptr);
    return SameValue(actual, l.args[1]) ? "" : "actual value " + Quoted(actual);
});

ScenarioCommand expectActive("expect-active", [](ScenarioRunner& r, const Line& l) -> std::string {
    bool expected = false;
    if (l.args.size() != 2 || !scenario::ParseBool(l.args[1], expected)) {
        return "usage: expect-active TARGET true|false";
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return expected ? error : "";
    }
    bool actual = object->activeInHierarchy();
    if (actual == expected) {
        return "";
    }
    return std::string("actual: ") + (actual ? "active" : "inactive") +
           (object->activeSelf() && !actual ? " (its own flag is on; a parent is off)" : "");
});

ScenarioCommand expectText("expect-text", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 2, "expect-text TARGET \"TEXT\""); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    Component* c = ComponentWithField(object, "text");
    if (!c) {
        return l.args[0] + " has no text";
    }
    const FieldInfo* f = c->Type().FindField("text");
    std::string actual = f->type->ToText(f->address(c));
    return actual == l.args[1] ? "" : "actual text " + Quoted(actual);
});

ScenarioCommand expectColor("expect-color", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 5, "expect-color TARGET R G B A"); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    Component* c = ComponentWithField(object, "color");
    if (!c) {
        return l.args[0] + " has no colour";
    }
    const FieldInfo* f = c->Type().FindField("color");
    std::string actual = f->type->ToText(f->address(c));
    std::string expected = l.args[1] + " " + l.args[2] + " " + l.args[3] + " " + l.args[4];
    return actual == expected ? "" : "actual colour " + actual;
});

ScenarioCommand expectScene("expect-scene", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 1, "expect-scene NAME"); !e.empty()) {
        return e;
    }
    const std::string& actual = r.game().runtime().ActiveSceneName();
    return actual == l.args[0] ? "" : "actual scene " + actual;
});

ScenarioCommand
    expectTimescale("expect-timescale", [](ScenarioRunner& r, const Line& l) -> std::string {
        double v = 0;
        if (l.args.size() != 1 || !scenario::ParseDouble(l.args[0], v)) {
            return "usage: expect-timescale V";
        }
        double actual = r.game().runtime().clock().timeScale;
        return std::fabs(actual - v) < 1e-6 ? "" : "actual time scale " + detail::FloatText(actual);
    });

ScenarioCommand prefInt("pref-int", [](ScenarioRunner& r, const Line& l) -> std::string {
    int v = 0;
    if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], v)) {
        return "usage: pref-int KEY V";
    }
    r.game().store().SetInt(l.args[0], v);
    return "";
});

ScenarioCommand prefStr("pref-str", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 2, "pref-str KEY \"V\""); !e.empty()) {
        return e;
    }
    r.game().store().SetString(l.args[0], l.args[1]);
    return "";
});

ScenarioCommand
    expectPrefInt("expect-pref-int", [](ScenarioRunner& r, const Line& l) -> std::string {
        int v = 0;
        if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], v)) {
            return "usage: expect-pref-int KEY V";
        }
        int actual = r.game().store().GetInt(l.args[0]);
        return actual == v ? "" : "actual " + l.args[0] + " = " + std::to_string(actual);
    });

ScenarioCommand
    expectPrefStr("expect-pref-str", [](ScenarioRunner& r, const Line& l) -> std::string {
        if (auto e = NeedArgs(l, 2, "expect-pref-str KEY \"V\""); !e.empty()) {
            return e;
        }
        std::string actual = r.game().store().GetString(l.args[0]);
        return actual == l.args[1] ? "" : "actual " + l.args[0] + " = " + Quoted(actual);
    });

ScenarioCommand expectLog("expect-log", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 1, "expect-log \"SUBSTRING\""); !e.empty()) {
        return e;
    }
    if (r.log().Contains(l.args[0])) {
        return "";
    }
    const auto& lines = r.log().Lines();
    return "no log line contains it" +
           (lines.empty() ? std::string() : "; the last line is " + Quoted(lines.back().text));
});

ScenarioCommand
    expectLogCount("expect-log-count", [](ScenarioRunner& r, const Line& l) -> std::string {
        int n = 0;
        if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], n)) {
            return "usage: expect-log-count \"SUBSTRING\" N";
        }
        int actual = static_cast<int>(r.log().Count(l.args[0]));
        return actual == n ? "" : "logged " + std::to_string(actual) + " times";
    });

ScenarioCommand timescaleCommand("timescale", [](ScenarioRunner& r, const Line& l) -> std::string {
    double v = 0;
    if (l.args.size() != 1 || !scenario::ParseDouble(l.args[0], v) || v < 0) {
        return "usage: timescale V";
    }
    r.game().runtime().clock().timeScale = v;
    return "";
});

ScenarioCommand expectNoLog("expect-no-log", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 1, "expect-no-log \"SUBSTRING\""); !e.empty()) {
        return e;
    }
    for (const LogLine& line : r.log().Lines()) {
        if (line.text.find(l.args[0]) != std::string::npos) {
            return "logged: " + Quoted(line.text);
        }
    }
    return "";
});

} // namespace
} // namespace cd
