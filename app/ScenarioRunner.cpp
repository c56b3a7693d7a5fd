/*
 * Plays a text script against a game, one line at a time, and turns the outcome into an exit code:
 * 0 for passed, 1 for failed, 2 for unreadable. RunFile loads the text; RunText tokenizes and
 * checks all lines before it boots the game, then hands them to Execute, which filters a line and
 * calls the command registered under its first word. Commands reach game data through SplitTarget,
 * Resolve and FindField, and report failure by returning non-empty text. Stepping methods add
 * frames that could not play to framesMissed_, which RunText resets before a line and checks after
 * it.
 */
#include "app/ScenarioRunner.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// Splits one line into words. A quoted word may hold spaces and may be empty; a bare word ends at
// the next blank. `set "=Big Door.x" 3 # note` gives three tokens: set, =Big Door.x and 3. On
// failure `out` may already hold the words before the open string.
bool Tokenize(const std::string& text, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // RunFile reads in binary mode, so a script with CRLF line ends leaves a carriage return
        // at the end of each line; it counts as a blank here.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A hash starts a comment only where a word would start. Inside a word it is kept, which
        // is what lets @Enemy#2 and Door[#1] pass unquoted.
        if (c == '#') {
            break;
        }
        std::string token;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                // A backslash keeps the next character as it is, so \" puts a quote in the word
                // and \n gives a plain n, not a line break.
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
                // Quotes have no meaning in the middle of a bare word: =Big" Door" splits at the
                // space. A target with spaces needs its opening quote before the first character.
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
    // Equal text passes at once; this also settles words and empty values, which the number loop
    // below never accepts.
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
            // Both lists ended together. They match only if at least one number was read and both
            // streams ran out; "5 x" against "5 y" stops at the letters, short of the end, and so
            // differs.
            return count > 0 && a.eof() && e.eof();
        }
        // The tolerance is 0.0001 up to a size of 1 and grows with the expected number beyond
        // that: 1000 accepts 1000.05, since the limit there is 0.1. Lists of different lengths
        // differ.
        if (gotA != gotE || std::fabs(x - y) > 1e-4 * std::max(1.0, std::fabs(y))) {
            return false;
        }
        ++count;
    }
}

// The first component in the object's order that has the field wins. `owner` is written only on a
// match, so the caller's pointer keeps its old value when null is returned.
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
namespace {
// Failures that mean the line cannot be read at all start with one of these.
constexpr const char* kUnreadable = "unreadable: ";
// NeedArgs and the commands write this prefix out in their own messages, so changing it here alone
// would turn their usage failures from exit code 2 into 1.
constexpr const char* kUsage = "usage: ";
} // namespace

// The class of a failure travels in its text alone: RunText asks here whether to end with 2 (the
// line makes no sense) or 1 (the game did not do as expected).
bool IsUnreadable(const std::string& failure) {
    return failure.starts_with(kUnreadable) || failure.starts_with(kUsage);
}

// Case matters and 1 or 0 are refused. `out` is left alone when the text is not one of the four
// words.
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
// The whole text must be one number. The bound on size refuses infinity, NaN (which fails any
// comparison) and values such as 1e39 that a float cannot hold, so callers may narrow the result
// to float.
bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::fabs(out) <= FLT_MAX;
}
// The whole text must be a decimal integer that fits an int: "12x", "1.5" and "3000000000" are
// refused. `out` can already be changed when this returns false, as "12x" stores 12 first.
bool ParseInt(const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first; // from_chars takes no plus sign
    }
    auto [end, ec] = std::from_chars(first, last, out);
    return first != last && ec == std::errc() && end == last;
}
std::string Unreadable(const std::string& why) {
    return kUnreadable + why;
}
// Returns empty text when the count is right, so a command can pass a non-empty result straight on
// as its failure.
std::string NeedArgs(const ScenarioRunner::Line& line, size_t count, const char* usage) {
    return line.args.size() == count ? "" : std::string("usage: ") + usage;
}
} // namespace scenario

ScenarioRunner::ScenarioRunner(Game& game, std::function<void(double)> frame)
    : game_(game), frame_(std::move(frame)) {}

// The map is built on the first call, not at a fixed point of program start, so static objects in
// other source files can register commands whatever order they are initialized in.
std::map<std::string, ScenarioRunner::Command>& ScenarioRunner::Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

// A second registration under the same name replaces the first without a message.
void ScenarioRunner::Register(const std::string& name, Command command) {
    Commands()[name] = std::move(command);
}

namespace {
// Zero means no signal has arrived. The stepping loops look at it between frames, so a frame
// already being played finishes first.
std::atomic<int> stopSignal{0};
// 16 times 2 to the 20th is 16777216 bytes. The two messages in RunFile spell the limit as 16 MiB
// and must change along with it.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
} // namespace

void ScenarioRunner::RequestStop(int signal) {
    stopSignal.store(signal);
}

int ScenarioRunner::StopSignal() {
    return stopSignal.load();
}

static std::vector<std::function<void(ScenarioRunner&, ScenarioRunner::Line&)>> lineFilters;
// Filters run in the order they were added, each on the arguments the one before it left.
void ScenarioRunner::AddLineFilter(std::function<void(ScenarioRunner&, Line&)> filter) {
    lineFilters.push_back(std::move(filter));
}

// Plays up to `count` frames and stops early if the game ends or a signal arrives. The shortfall
// goes into framesMissed_: 60 asked and 20 played adds 40, and RunText then fails the line
// although the command itself returned no error. Callers must pass a count of zero or more, since
// a negative one would lower the total.
void ScenarioRunner::StepFrames(int count) {
    int played = 0;
    for (; played < count && game_.Running() && !StopSignal(); ++played) {
        frame_(FrameDelta());
    }
    framesMissed_ += count - played;
}

// Rounds to the nearest whole frame. With a frame of 1/60 second, 0.5 gives 30 frames, 0.01 gives
// one and 0.005 gives none. The count must fit an int, which the `run` command checks beforehand.
void ScenarioRunner::StepSeconds(double seconds) {
    StepFrames(static_cast<int>(std::lround(seconds / FrameDelta())));
}

// Plays frames until `done` holds and returns whether it did. `done` is asked before the first
// frame, so a condition already met costs no frame. The limit is in game time: at time scale 2 it
// is reached in about half as many frames.
bool ScenarioRunner::StepUntil(const std::function<bool()>& done, double seconds) {
    double start = game_.runtime().clock().time;
    // Also ends at time scale 0, when game time stands still.
    int guard = static_cast<int>(std::min(seconds / FrameDelta() * 4 + 600, double(INT_MAX)));
    while (!done()) {
        // The small slack keeps rounding in the summed clock from ending the wait a frame early.
        // For 2 seconds at 1/60 a frame, the guard allows 480 + 600 = 1080 frames before it gives
        // up on a clock that moves too slowly.
        if (game_.runtime().clock().time - start > seconds + 1e-9 || guard-- <= 0) {
            return false;
        }
        if (!game_.Running() || StopSignal()) {
            // Recording a missed frame makes RunText report the stop itself, even if the calling
            // command takes false for an ordinary timeout and returns no error.
            ++framesMissed_;
            return false;
        }
        frame_(FrameDelta());
    }
    return true;
}

// Returns 2 if the script cannot be read, otherwise what RunText returns. The first problem found
// is kept, and the later steps are skipped once one is set.
int ScenarioRunner::RunFile(const std::filesystem::path& script) {
    // Only a regular file of a sane size is a script: a folder reads as empty and a device
    // such as /dev/zero never ends.
    std::error_code ec;
    // The overload with an error code reports trouble through `ec` instead of throwing, so a bad
    // path ends in the message below.
    const auto status = std::filesystem::status(script, ec);
    const char* problem = nullptr;
    if (ec || !std::filesystem::exists(status)) {
        problem = "it does not exist";
    } else if (!std::filesystem::is_regular_file(status)) {
        problem = "it is not a regular file";
    } else if (std::filesystem::file_size(script, ec) > kMaxScriptBytes || ec) {
        problem = "it is larger than 16 MiB";
    }
    std::ifstream in(script, std::ios::binary);
    if (!problem && !in) {
        problem = "it cannot be opened";
    }
    std::string text;
    if (!problem) {
        // Read at most one byte past the cap, in case the file grew since it was measured.
        text.resize(kMaxScriptBytes + 1);
        // A script shorter than the buffer sets the stream's eof and fail flags, which is the
        // normal case. So only bad() counts as an error, and gcount() tells how much text there
        // really is.
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (in.bad()) {
            problem = "reading it failed";
        } else if (text.size() > kMaxScriptBytes) {
            problem = "it is larger than 16 MiB";
        }
    }
    if (problem) {
        std::fprintf(stderr, "cannot read the scenario %s: %s\n", script.string().c_str(), problem);
        return 2;
    }
    return RunText(text, script.string());
}

// Works in two passes. Tokenizing, command names and the place of `scene` are checked for the
// whole script first, so a typo in the last line ends the run before the game boots. Arguments are
// checked only when a line runs, by the command itself. An empty script boots the first scene and
// passes.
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
        // Blank and comment lines are dropped but still counted in `number`, so messages give the
        // line as an editor shows it.
        if (tokens.empty()) {
            continue;
        }
        Line line{number, raw, tokens[0], {tokens.begin() + 1, tokens.end()}};
        // `scene` has no entry in the command map because it picks what to boot; it is handled
        // below, before any command runs.
        if (!Commands().count(line.command) && line.command != "scene") {
            std::fprintf(stderr, "%s:%d: unknown command \"%s\"\n  %s\n", label.c_str(), number,
                         line.command.c_str(), raw.c_str());
            return 2;
        }
        // `lines` holds only real commands, so blank lines and comments may come before `scene`.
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
        // Each line answers for its own frames; without the reset, an earlier shortfall would
        // count against this line.
        framesMissed_ = 0;
        std::string failure = Execute(lines[i]);
        // An error from the command itself goes first. Only a line that claims success is checked
        // for having been cut short.
        if (failure.empty() && (framesMissed_ > 0 || StopSignal())) {
            // The line did not play out: a window closed or a signal arrived mid-run.
            failure = StopSignal() ? "the run was stopped by signal " +
                                         std::to_string(StopSignal()) + " before the line ended"
                                   : "the game stopped " + std::to_string(framesMissed_) +
                                         " frames before the line ended";
        }
        if (!failure.empty()) {
            const bool unreadable = scenario::IsUnreadable(failure);
            std::fprintf(stderr, "%s:%d: %s: %s\n  %s\n", label.c_str(), lines[i].number,
                         unreadable ? "UNREADABLE" : "FAILED", failure.c_str(),
                         lines[i].text.c_str());
            // The first failing line ends the script, since later lines would act on a game in an
            // unexpected state.
            return unreadable ? 2 : 1;
        }
    }
    std::fprintf(stderr, "%s: all %zu lines passed\n", label.c_str(), lines.size());
    return 0;
}

// Runs one line on the booted game and returns its failure, or empty text. RunText has already
// checked the name, so the lookup below finds an entry.
std::string ScenarioRunner::Execute(const Line& line) {
    if (!game_.Running()) {
        return "the game is not running";
    }
    // Filters change a copy, so RunText still prints the line as it stands in the script.
    Line filtered = line;
    for (auto& filter : lineFilters) {
        filter(*this, filtered);
    }
    // A command is one event: what it writes, or makes the game write, commits as it returns.
    CommitScope scope;
    // The command is looked up by the unfiltered line: a filter can change the arguments a command
    // sees, but not which command runs.
    return Commands().at(line.command)(*this, filtered);
}

// ---------------------------------------------------------------- addressing

bool ScenarioRunner::SplitTarget(const std::string& text, std::string& target, std::string& rest) {
    size_t start = 0;
    if (!text.empty() && text[0] == '/') {
        // Dots in the parents of a path belong to their names, so the search starts at the last
        // slash: /Level 1.2/Door.open splits into /Level 1.2/Door and open.
        start = text.rfind('/');
    } else if (text.empty() || (text[0] != '=' && text[0] != '@')) {
        // The search for the dot starts after an index, so Door[#1].open gives Door[#1] and open.
        // Texts starting with = or @ skip this and split at their first dot, so a name that
        // contains a dot cannot be written in those forms.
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
    return !target.empty();
}

// The walk goes on after a match, so the check on `found` is what keeps the first object of that
// name and not the last.
GameObject* ScenarioRunner::FindObjectByName(const std::string& name) const {
    GameObject* found = nullptr;
    game_.runtime().ForEachObject([&](GameObject* o) {
        if (!found && o->name() == name) {
            found = o;
        }
    });
    return found;
}

// Takes the text after the @. Enemy#2 is the third object with that tag, as counting starts at 0,
// and plain Enemy means the same as Enemy#0.
GameObject* ScenarioRunner::FindObjectByTag(const std::string& text, std::string& error) const {
    size_t hash = text.find('#');
    std::string tag = text.substr(0, hash);
    int nth = 0;
    if (hash != std::string::npos && (!scenario::ParseInt(text.substr(hash + 1), nth) || nth < 0)) {
        error = scenario::Unreadable("bad index in @" + text);
        return nullptr;
    }
    int seen = 0;
    GameObject* found = nullptr;
    game_.runtime().ForEachObject([&](GameObject* o) {
        // The order of the tests matters: `seen` goes up only for objects with the tag. If nothing
        // is found it ends as their total, which the message reports.
        if (!found && o->tag() == tag && seen++ == nth) {
            found = o;
        }
    });
    if (!found) {
        error = "no object @" + text + " in the scene (" + std::to_string(seen) +
                " carry the tag \"" + tag + "\")";
    }
    return found;
}

std::optional<ScenarioRunner::Target>
ScenarioRunner::Resolve(const std::string& text, std::string& error, bool* absent) const {
    bool ignored = false;
    // `missing` tells a readable target with nothing there (no such object, no instance, a null
    // reference) from one that is wrong as written. It is cleared first, so a caller's old value
    // cannot leak through.
    bool& missing = absent ? *absent : ignored;
    missing = false;
    std::string base, rest;
    if (!SplitTarget(text, base, rest)) {
        error = scenario::Unreadable("bad target " + text);
        return std::nullopt;
    }
    // FindField calls Resolve again, but with the part before the dot, which splits with an empty
    // rest. So the two methods do not call each other endlessly.
    if (!rest.empty()) {
        // A reference field stands for the component or object it refers to.
        auto value = FindField(text, error, &missing);
        if (!value) {
            return std::nullopt;
        }
        // The test of enabledOf must come first: such a value has a null type.
        if (value->enabledOf || !value->type->IsReference()) {
            error = text + " is not a reference to an object or component";
            return std::nullopt;
        }
        if (Component* c = value->type->ReferencedComponent(value->ptr)) {
            return Target{c->gameObject(), c};
        }
        if (GameObject* o = value->type->ReferencedObject(value->ptr)) {
            return Target{o, nullptr};
        }
        missing = true;
        error = text + " is null";
        return std::nullopt;
    }
    // SplitTarget refuses an empty target, so there is a first character. It picks the form: / for
    // a path, = for a name, @ for a tag, anything else for a component type.
    const char kind = base[0];
    if (kind != '/' && kind != '=' && kind != '@') {
        std::string typeName = base;
        int nth = 0;
        size_t hash = base.find("[#");
        if (hash != std::string::npos) {
            typeName = base.substr(0, hash);
            size_t close = base.find(']', hash);
            // The bracket must end the text. In Door[#2] the hash match is at 4 and the bracket at
            // 7, so one character from position 6, the 2, is read as the index. Door[#2]x is
            // refused.
            if (close != base.size() - 1 ||
                !scenario::ParseInt(base.substr(hash + 2, close - hash - 2), nth) || nth < 0) {
                error = scenario::Unreadable("bad index in " + base);
                return std::nullopt;
            }
        }
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // An unknown type is a mistake in the script, so `missing` stays false and `expect-active`
        // fails on it even when it expects false.
        if (!type) {
            error = "no component type " + typeName;
            return std::nullopt;
        }
        Component* c = game_.runtime().FindComponent(*type, nth, true);
        if (!c) {
            missing = true;
            int count = static_cast<int>(game_.runtime().FindComponents(*type, true).size());
            error = "no " + base + " in the scene (it holds " + std::to_string(count) + ")";
            return std::nullopt;
        }
        return Target{c->gameObject(), c};
    }
    // The object forms, each may name a component on the object after a colon.
    size_t colon = base.find(':');
    std::string objectPart = base.substr(0, colon);
    GameObject* object = nullptr;
    if (kind == '/') {
        object = game_.runtime().FindByPath(objectPart);
        if (!object) {
            error = "no object at " + objectPart;
        }
    } else if (kind == '=') {
        object = FindObjectByName(objectPart.substr(1));
        if (!object) {
            error = "no object named \"" + objectPart.substr(1) + "\" in the scene";
        }
    } else {
        object = FindObjectByTag(objectPart.substr(1), error);
        // A bad index must leave before `missing` is set below; otherwise `expect-active @Enemy#x
        // false` would pass as if the object were simply not there.
        if (!object && scenario::IsUnreadable(error)) {
            return std::nullopt;
        }
    }
    if (!object) {
        missing = true;
        return std::nullopt;
    }
    if (colon == std::string::npos) {
        return Target{object, nullptr};
    }
    std::string typeName = base.substr(colon + 1);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        error = "no component type " + typeName;
        return std::nullopt;
    }
    Component* c = object->GetComponent(*type);
    // The object exists but lacks the component, which does not count as missing: expecting it to
    // be inactive still fails.
    if (!c) {
        error = objectPart + " has no " + typeName;
        return std::nullopt;
    }
    return Target{object, c};
}

// Accepts every form Resolve does; for a component target the result is the object that carries
// it.
GameObject* ScenarioRunner::FindObject(const std::string& target, std::string& error) const {
    auto found = Resolve(target, error);
    return found ? found->object : nullptr;
}

// A target that names an object without a component stands for the first component on it.
Component* ScenarioRunner::FindComponentTarget(const std::string& target,
                                               std::string& error) const {
    auto found = Resolve(target, error);
    if (!found) {
        return nullptr;
    }
    if (found->component) {
        return found->component;
    }
    if (found->object->Components().empty()) {
        error = target + " has no components";
        return nullptr;
    }
    return found->object->Components().front().get();
}

namespace {

// ".enabled" of a component that has no reflected field of that name: whether it is enabled.
std::optional<ScenarioRunner::Value> EnabledOf(Component* c, const std::string& name) {
    // A reflected field called enabled takes precedence. Otherwise the value carries just the
    // component, with null pointer and type, so code that uses a Value must test enabledOf before
    // it touches the type.
    if (c && name == "enabled" && !c->Type().FindField(name)) {
        return ScenarioRunner::Value{nullptr, nullptr, c};
    }
    return std::nullopt;
}

} // namespace

// Follows a chain from the target to one value. In Door.items[2].pos.x the target is Door, the
// first field items and the steps [2].pos.x; each round of the loop takes one step and replaces
// `value`. The result points at the game's own data, not at a copy, so use it before the game can
// move or remove that data.
std::optional<ScenarioRunner::Value>
ScenarioRunner::FindField(const std::string& text, std::string& error, bool* absent) const {
    bool ignored = false;
    bool& missing = absent ? *absent : ignored;
    missing = false;
    std::string target, chain;
    if (!SplitTarget(text, target, chain) || chain.empty()) {
        error = scenario::Unreadable("expected TARGET.field, got " + text);
        return std::nullopt;
    }
    // The first step names a field of the target component (or of any component on an object).
    size_t end = chain.find_first_of(".[");
    std::string first = chain.substr(0, end);
    std::string steps = end == std::string::npos ? "" : chain.substr(end);
    auto found = Resolve(target, error, &missing);
    if (!found) {
        return std::nullopt;
    }
    Component* owner = found->component;
    const FieldInfo* field = nullptr;
    std::optional<Value> value;
    if (owner) {
        field = owner->Type().FindField(first);
        value = EnabledOf(owner, first);
    } else {
        // With no component named, the object's components are searched in order and `owner`
        // becomes the one that has the field; its address below depends on that.
        field = FindFieldOnObject(found->object, first, owner);
        if (!field && first == "enabled") {
            error = target + " is an object: name one of its components for .enabled (" + target +
                    ":Type.enabled)";
            return std::nullopt;
        }
    }
    if (field) {
        value = Value{field->address(owner), field->type};
    } else if (!value) {
        error = target + " has no field " + first;
        return std::nullopt;
    }
    size_t i = 0;
    while (i < steps.size()) {
        // A value for .enabled has no type to step through, so this check must stay ahead of the
        // uses of the type below.
        if (value->enabledOf) {
            error = ".enabled has no fields, in " + text;
            return std::nullopt;
        }
        if (steps[i] == '[') {
            size_t close = steps.find(']', i);
            int index = 0;
            if (close == std::string::npos ||
                !scenario::ParseInt(steps.substr(i + 1, close - i - 1), index)) {
                error = scenario::Unreadable("bad index in " + text);
                return std::nullopt;
            }
            if (!value->type->ElementType()) {
                error = first + " is not a list";
                return std::nullopt;
            }
            size_t size = value->type->Size(value->ptr);
            // The sign is tested before the cast, as -1 would become a huge unsigned number. In a
            // list of 3, indices 0 to 2 pass.
            if (index < 0 || static_cast<size_t>(index) >= size) {
                error = "index " + std::to_string(index) + " is outside the list of " +
                        std::to_string(size);
                return std::nullopt;
            }
            value = Value{value->type->At(value->ptr, static_cast<size_t>(index)),
                          value->type->ElementType()};
            i = close + 1;
            continue;
        }
        // ".name": a field of the component (or object) the current value refers to.
        size_t next = steps.find_first_of(".[", i + 1);
        std::string name =
            steps.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
        i = next == std::string::npos ? steps.size() : next;
        // A struct lies inside its owner, so the step is a move to the member's address.
        // References are tried after this, as they lead to another object.
        if (const StructInfo* s = value->type->Struct()) {
            const MemberInfo* m = s->FindMember(name);
            if (!m) {
                error = "no field " + name + " in " + text;
                return std::nullopt;
            }
            value = Value{m->address(value->ptr), m->type};
            continue;
        }
        // `c` ends up as the component that owns the field found: the referenced one, another on
        // its object, or one on a referenced object. The address at the end of the loop is taken
        // from it.
        Component* c = value->type->ReferencedComponent(value->ptr);
        const FieldInfo* f = nullptr;
        if (c) {
            f = c->Type().FindField(name);
            if (!f) {
                if (auto enabled = EnabledOf(c, name)) {
                    value = enabled;
                    continue;
                }
                // A field of another component on the referenced one's object.
                f = FindFieldOnObject(c->gameObject(), name, c);
            }
        } else if (GameObject* o = value->type->ReferencedObject(value->ptr)) {
            f = FindFieldOnObject(o, name, c);
        } else if (value->type->IsReference()) {
            // A null reference counts as missing, while a step into a plain value such as a number
            // falls through to the "no field" message and does not.
            missing = true;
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

std::string ScenarioRunner::ValueText(const Value& value) {
    if (value.enabledOf) {
        return value.enabledOf->enabled() ? "true" : "false";
    }
    return value.type->ToText(value.ptr);
}

bool ScenarioRunner::SetValueText(const Value& value, const std::string& text, std::string& error) {
    if (value.enabledOf) {
        bool on = false;
        if (!scenario::ParseBool(text, on)) {
            error = scenario::Unreadable(".enabled takes true or false, not " + text);
            return false;
        }
        value.enabledOf->set_enabled(on);
        return true;
    }
    return value.type->FromText(value.ptr, text, error);
}

// ---------------------------------------------------------------- core commands

namespace {

using Line = ScenarioRunner::Line;
using scenario::NeedArgs;

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Takes the first component that has the field, so on an object with two texts the checks below
// read the one that comes first.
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
    // StepSeconds casts the frame count to int, so a longer run is refused here. At 1/60 second a
    // frame the limit is about 35.8 million seconds.
    if (seconds / r.FrameDelta() > INT_MAX) {
        return scenario::Unreadable(l.args[0] + " seconds are more frames than a run can count");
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

// Boots the game's standard first scene, even if the script opened with `scene` and another name.
ScenarioCommand restartCommand("restart", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = NeedArgs(l, 0, "restart"); !e.empty()) {
        return e;
    }
    return r.game().Boot(Game::kFirstScene) ? "" : "the first scene did not load after restart";
});

// The operation `op` of the target's component, or of the first component on the target
// object that has it; `error` is set only when the target itself cannot be found.
const OpInfo* FindOperation(ScenarioRunner& r, const std::string& target, const std::string& op,
                            Component*& owner, std::string& error) {
    auto found = r.Resolve(target, error);
    if (!found) {
        return nullptr;
    }
    // A named component is the only one searched. If it lacks the operation the result is null
    // with `error` left empty, which is how `call` knows to try its second reading.
    if (found->component) {
        owner = found->component;
        return owner->Type().FindOp(op);
    }
    for (const auto& comp : found->object->Components()) {
        if (const OpInfo* info = comp->Type().FindOp(op)) {
            owner = comp.get();
            return info;
        }
    }
    return nullptr;
}

ScenarioCommand callCommand("call", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (l.args.empty() || l.args.size() > 2) {
        return "usage: call TARGET.Operation [ARG]";
    }
    std::string target, op, error;
    // The result needs no check here: an index that is not closed leaves `op` empty and gives the
    // usage text, and an empty target is refused later by Resolve.
    ScenarioRunner::SplitTarget(l.args[0], target, op);
    if (op.empty()) {
        return "usage: call TARGET.Operation [ARG]";
    }
    // An operation of the target itself, its name perhaps a path into a struct field
    // ("settings.High"); failing that, the last step is the operation and what comes before it
    // a reference field that names the target.
    Component* c = nullptr;
    const OpInfo* info = FindOperation(r, target, op, c, error);
    // The second reading is tried only if the target was found but has no such operation. An error
    // from the first attempt is kept and returned.
    if (!info && error.empty()) {
        // For Menu.panel.Open the first try looks for panel.Open on Menu; the second looks for
        // Open on whatever the reference Menu.panel points to.
        if (size_t dot = op.rfind('.'); dot != std::string::npos) {
            target += "." + op.substr(0, dot);
            op = op.substr(dot + 1);
            info = FindOperation(r, target, op, c, error);
        }
    }
    if (!error.empty()) {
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
        // The operation's declared kind decides how the text is read, so 1 is valid for an Int, a
        // Float or a String but not for a Bool.
        switch (info->arg) {
        case OpArgKind::Int: {
            int i = 0;
            if (!scenario::ParseInt(text, i)) {
                return scenario::Unreadable("expected a whole number argument from " +
                                            std::to_string(INT_MIN) + " to " +
                                            std::to_string(INT_MAX) + ", got " + text);
            }
            arg = i;
            break;
        }
        case OpArgKind::Float:
            if (!scenario::ParseDouble(text, d)) {
                return scenario::Unreadable("expected a number argument, got " + text);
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
    if (!ScenarioRunner::SetValueText(*value, l.args[1], error)) {
        return error;
    }
    return "";
});

// Compares with SameValue, so 1 matches 1.00001. A value of several numbers has to be quoted to
// arrive as one argument: expect Door.pos "1 2 3".
ScenarioCommand expectCommand("expect", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (l.args.size() != 2) {
        return "usage: expect TARGET.field VALUE";
    }
    std::string error;
    auto value = r.FindField(l.args[0], error);
    if (!value) {
        return error;
    }
    std::string actual = ScenarioRunner::ValueText(*value);
    return SameValue(actual, l.args[1]) ? "" : "actual value " + Quoted(actual);
});

ScenarioCommand expectActive("expect-active", [](ScenarioRunner& r, const Line& l) -> std::string {
    bool expected = false;
    if (l.args.size() != 2 || !scenario::ParseBool(l.args[1], expected)) {
        return "usage: expect-active TARGET true|false";
    }
    std::string error;
    bool absent = false;
    auto target = r.Resolve(l.args[0], error, &absent);
    // With false expected, a missing object passes. With true expected, or with a target that is
    // wrong as written, the error is returned.
    if (!target) {
        // Nothing there counts as inactive; a target that cannot be read is still a failure.
        return expected || !absent ? error : "";
    }
    GameObject* object = target->object;
    bool actual = object->activeInHierarchy();
    if (actual == expected) {
        return "";
    }
    // The hint tells an object that was switched off itself from one that is hidden through a
    // parent.
    return std::string("actual: ") + (actual ? "active" : "inactive") +
           (object->activeSelf() && !actual ? " (its own flag is on; a parent is off)" : "");
});

// The text must match exactly, unlike in `expect`: 1.0 does not match 1 here.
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
    // The four arguments are joined with single spaces and compared as text, so the numbers must
    // be spelled the way the field prints them.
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
    // The last log line is added to the message to show how far the game got.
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

// Zero is allowed and freezes game time. `run` and `frames` still play their full count then, as
// they count frames and not clock time.
ScenarioCommand timescaleCommand("timescale", [](ScenarioRunner& r, const Line& l) -> std::string {
    double v = 0;
    if (l.args.size() != 1 || !scenario::ParseDouble(l.args[0], v) || v < 0) {
        return "usage: timescale V";
    }
    r.game().runtime().clock().timeScale = v;
    return "";
});

// Searches all lines the log holds, not just those written since the previous command, and reports
// the first match.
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
