#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cd {

enum class KeyAction { Throttle, Brake, SteerLeft, SteerRight, Handbrake, Camera };

// Which keyboard key does each driving job. The arrow keys always steer and work the pedals
// as well; the keys here are the player's own choice, kept in the stored settings under
// "Key" + the action's name ("KeyThrottle" = "i"), an empty entry meaning the default.
//
// Keys are Input's key names without spaces ("w", "space", "leftshift"). Only keys a player
// can hold while driving are offered: letters, digits, the keypad's digits, space, and the
// shift, control and alt keys. Escape, Return, Tab and the arrows keep their own jobs.
class KeyBindings {
public:
    struct ActionInfo {
        KeyAction action;
        const char* name;       // "Throttle": the store key is "Key" + name
        const char* label;      // what the settings show: "THROTTLE"
        const char* defaultKey; // "w"
    };
    static const std::vector<ActionInfo>& Actions();
    static const ActionInfo& Info(KeyAction action);
    static std::string StoreKey(KeyAction action);

    // Reads the stored choices. An entry naming a key that cannot be bound, or a key that
    // another action has too, gives way to the default with a warning; problems() tells the
    // settings screen what was wrong.
    static void Load();
    static const std::vector<std::string>& problems();

    // The key that does the job now (normalised).
    static const std::string& KeyFor(KeyAction action);
    // The action a key does, or nothing.
    static const ActionInfo* ActionOf(std::string_view key);

    // Binds a key and stores it; "" when done, else why not (a key that cannot be bound, a
    // key another action uses), and nothing changes.
    static std::string Bind(KeyAction action, std::string_view key);
    // Every action back to its default key, stored.
    static void ResetAll();

    static bool Bindable(std::string_view key);
    // "W", "SPACE", "LEFT SHIFT", "KEYPAD 1".
    static std::string Display(std::string_view key);
    // Changes every time a binding changes, for readers that cache what they derive.
    static int version();
};

} // namespace cd
