/*
 * Keeps one key for each action, along with the messages from settling stored choices. Load starts
 * from the defaults and lays the usable choices from Prefs over them, Bind changes and stores a
 * single key, and ResetAll returns to the defaults. They share one static State whose keys are
 * indexed by the action's value. Code that caches keys compares version(), which goes up after a
 * Load, a ResetAll and a successful Bind.
 */
#include "platform/input/KeyBindings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/input/InputState.h"
#include "platform/runtime/Log.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

struct State {
    // One slot for each row of Actions(). A new action needs a larger size here and in the two
    // bool arrays in Load.
    std::array<std::string, 6> keys;
    std::vector<std::string> problems;
    int version = 0;
    bool loaded = false;
};

State& S() {
    static State state;
    return state;
}

size_t Index(KeyAction action) {
    return static_cast<size_t>(action);
}

void UseDefaults() {
    for (const KeyBindings::ActionInfo& info : KeyBindings::Actions()) {
        S().keys[Index(info.action)] = info.defaultKey;
    }
}

void EnsureLoaded() {
    // Covers a key being asked for before Load has run: the defaults are used, and stored choices
    // are not read.
    if (!S().loaded) {
        UseDefaults();
        S().loaded = true;
    }
}

// The first action other than `except` bound to `key`, or null.
const KeyBindings::ActionInfo* OtherWith(const std::string& key, KeyAction except) {
    for (const KeyBindings::ActionInfo& info : KeyBindings::Actions()) {
        if (info.action != except && S().keys[Index(info.action)] == key) {
            return &info;
        }
    }
    return nullptr;
}

void Problem(const std::string& text) {
    S().problems.push_back(text);
    Log::Warning("Key bindings: " + text);
}

} // namespace

const std::vector<KeyBindings::ActionInfo>& KeyBindings::Actions() {
    // Info() picks a row by the action's value, so the rows must stand in the order of the
    // KeyAction values. The default keys must differ from one another, or the loop in Load could
    // leave two actions on one key.
    static const std::vector<ActionInfo> actions = {
        {KeyAction::Throttle, "Throttle", "THROTTLE", "w"},
        {KeyAction::Brake, "Brake", "BRAKE", "s"},
        {KeyAction::SteerLeft, "SteerLeft", "STEER LEFT", "a"},
        {KeyAction::SteerRight, "SteerRight", "STEER RIGHT", "d"},
        {KeyAction::Handbrake, "Handbrake", "HANDBRAKE", "space"},
        {KeyAction::Camera, "Camera", "CAMERA", "c"},
    };
    return actions;
}

const KeyBindings::ActionInfo& KeyBindings::Info(KeyAction action) {
    return Actions()[Index(action)];
}

std::string KeyBindings::StoreKey(KeyAction action) {
    // SteerLeft is stored under "KeySteerLeft", so a changed name would lose touch with the choice
    // a player has already stored.
    return std::string("Key") + Info(action).name;
}

bool KeyBindings::Bindable(std::string_view key) {
    // The key must already be normalized: "w" passes, "W" does not. A digit in brackets such as
    // "[5]" is a keypad key.
    std::string k(key);
    if (k.size() == 1) {
        unsigned char c = static_cast<unsigned char>(k[0]);
        return std::islower(c) || std::isdigit(c);
    }
    if (k.size() == 3 && k[0] == '[' && k[2] == ']') {
        return std::isdigit(static_cast<unsigned char>(k[1])) != 0;
    }
    static constexpr std::array<std::string_view, 7> named = {
        "space", "leftshift", "rightshift", "leftctrl", "rightctrl", "leftalt", "rightalt"};
    return std::find(named.begin(), named.end(), k) != named.end();
}

std::string KeyBindings::Display(std::string_view key) {
    std::string k(key);
    if (k.size() == 3 && k[0] == '[') {
        return std::string("KEYPAD ") + k[1];
    }
    for (std::string_view side : {"left", "right"}) {
        // The size check leaves the arrow keys "left" and "right" whole, while "leftshift" is
        // split and shown as "LEFT SHIFT".
        if (k.starts_with(side) && k.size() > side.size()) {
            k = std::string(side) + " " + k.substr(side.size());
            break;
        }
    }
    std::transform(k.begin(), k.end(), k.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return k;
}

void KeyBindings::Load() {
    State& s = S();
    s.loaded = true;
    s.problems.clear();
    UseDefaults();
    std::array<bool, 6> chosen{};
    for (const ActionInfo& info : Actions()) {
        std::string stored = Prefs::GetString(StoreKey(info.action));
        if (stored.empty()) {
            continue;
        }
        std::string key = detail::NormalizeKeyName(stored);
        if (!Bindable(key)) {
            Problem(std::string(info.label) + ": \"" + stored + "\" is not a key that can be used; " +
                    Display(info.defaultKey) + " is used");
            continue;
        }
        s.keys[Index(info.action)] = key;
        chosen[Index(info.action)] = true;
    }
    // A key two actions share would do both jobs at once: every chosen key in a clash gives
    // way to its action's default, until no two actions share a key. Defaults never clash
    // with each other, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        // Reverts are gathered over a whole pass and applied after it, so both sides of a clash
        // are judged by the same keys.
        std::array<bool, 6> revert{};
        for (const ActionInfo& info : Actions()) {
            const std::string& key = s.keys[Index(info.action)];
            const ActionInfo* other = OtherWith(key, info.action);
            if (!other) {
                continue;
            }
            // Both actions of a clashing pair come through here; only the one with the lower index
            // reports it, so the message is not doubled.
            if (Index(info.action) < Index(other->action)) {
                Problem(std::string(info.label) + " and " + other->label + " were both on " +
                        Display(key) + "; their own keys are used");
            }
            // An action on its default stays put. Say Camera was stored as "w" and Brake as "c":
            // the first pass sends Camera back to "c" because Throttle has "w", the second finds
            // Brake on "c" too and sends it back to "s", and the third changes nothing.
            revert[Index(info.action)] = chosen[Index(info.action)];
        }
        for (const ActionInfo& info : Actions()) {
            if (revert[Index(info.action)]) {
                s.keys[Index(info.action)] = info.defaultKey;
                chosen[Index(info.action)] = false;
                changed = true;
            }
        }
    }
    ++s.version;
}

const std::vector<std::string>& KeyBindings::problems() {
    return S().problems;
}

const std::string& KeyBindings::KeyFor(KeyAction action) {
    EnsureLoaded();
    // The reference points into the shared array, so its text changes with a later Bind, Load or
    // ResetAll; copy it to keep the old key.
    return S().keys[Index(action)];
}

const KeyBindings::ActionInfo* KeyBindings::ActionOf(std::string_view key) {
    EnsureLoaded();
    std::string k = detail::NormalizeKeyName(key);
    for (const ActionInfo& info : Actions()) {
        if (S().keys[Index(info.action)] == k) {
            return &info;
        }
    }
    return nullptr;
}

std::string KeyBindings::Bind(KeyAction action, std::string_view key) {
    EnsureLoaded();
    std::string k = detail::NormalizeKeyName(key);
    if (!Bindable(k)) {
        return Display(k) + " cannot be used: choose a letter, a digit, space, shift, ctrl or alt";
    }
    // A key in use elsewhere is refused, not swapped, which keeps each key on one action. Binding
    // an action to the key it already has goes through.
    if (const ActionInfo* other = OtherWith(k, action)) {
        return Display(k) + " is already " + other->label;
    }
    S().keys[Index(action)] = k;
    // Messages from the last Load describe bindings that have now been changed by hand, so they
    // are dropped.
    S().problems.clear();
    ++S().version;
    Prefs::SetString(StoreKey(action), k);
    Log::Info(std::string("Key bindings: ") + Info(action).label + " on " + Display(k));
    return "";
}

void KeyBindings::ResetAll() {
    UseDefaults();
    S().loaded = true;
    S().problems.clear();
    ++S().version;
    for (const ActionInfo& info : Actions()) {
        Prefs::SetString(StoreKey(info.action), "");
    }
    Log::Info("Key bindings: back to the defaults");
}

int KeyBindings::version() {
    return S().version;
}

} // namespace cd
