/*
 * Gives the game a frame's view of keys, pointer, touches and axes, all read from one shared
 * InputState. Fed edges, wheel notches and touch events wait in pending fields until BeginFrame,
 * run at FrameStart, moves them into the fields that queries read; it then eases the key axes.
 * Other fields, such as held, mouse and the device axes, change as soon as they are fed. An axis
 * query takes the value of largest magnitude among mouse, keys, devices and virtual axes.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "platform/app/RuntimeWatch.h"
#include "platform/input/InputState.h"
#include "platform/input/KeyBindings.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

struct KeyAxis {
    const char* name;
    std::vector<std::string> negative;
    std::vector<std::string> positive;
};

// Keyboard axes ease like an analogue stick: a key press eases the value at this rate and releasing
// eases it back; pressing the opposite key snaps through zero at once.
constexpr float kKeySensitivity = 3;
constexpr float kKeyGravity = 3;
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelAxisPerNotch = 0.1f;

// The driving axes follow the player's key bindings; the arrow keys always count too.
const std::vector<KeyAxis>& KeyAxes() {
    static std::vector<KeyAxis> axes;
    static int builtFor = -1;
    // The table is cached and built again once KeyBindings::version() has moved on, so a new
    // binding works from the next lookup. A rebuild replaces the entries, so a KeyAxis pointer
    // must not be kept across a change of bindings.
    if (builtFor != KeyBindings::version() || axes.empty()) {
        builtFor = KeyBindings::version();
        auto key = [](KeyAction action) { return KeyBindings::KeyFor(action); };
        axes = {
            {"horizontal",
             {"left", key(KeyAction::SteerLeft)},
             {"right", key(KeyAction::SteerRight)}},
            {"vertical", {"down", key(KeyAction::Brake)}, {"up", key(KeyAction::Throttle)}},
            {"submit", {}, {"return", "enter", "space", "joystickbutton0"}},
            {"cancel", {}, {"escape", "joystickbutton1"}},
            {"jump", {}, {"space"}},
            {"fire1", {}, {"leftctrl", "mouse0"}},
        };
    }
    return axes;
}

const KeyAxis* FindKeyAxis(const std::string& normalized) {
    for (const KeyAxis& axis : KeyAxes()) {
        if (normalized == axis.name) {
            return &axis;
        }
    }
    return nullptr;
}

bool AnyIn(const std::unordered_set<std::string>& set, const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return set.count(k); });
}

float RawKeyValue(const detail::InputState& s, const KeyAxis& axis) {
    // Opposite keys held together cancel to 0, which EaseKeyAxes treats like a release.
    return (AnyIn(s.held, axis.positive) ? 1.0f : 0.0f) -
           (AnyIn(s.held, axis.negative) ? 1.0f : 0.0f);
}

float Larger(float a, float b) {
    // On equal magnitudes the first argument stays, so in AxisValue keys at 1 win over a virtual
    // axis at -1.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

float ValueIn(const std::unordered_map<std::string, float>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

float DeviceValue(const detail::InputState& s, const std::string& axis) {
    if (axis == "mousex") {
        return s.mouseDelta.x * kMouseAxisPerPixel;
    }
    if (axis == "mousey") {
        return s.mouseDelta.y * kMouseAxisPerPixel;
    }
    if (axis == "mousescrollwheel") {
        return s.wheel * kWheelAxisPerNotch;
    }
    return 0;
}

float AxisValue(std::string_view name, bool raw) {
    const detail::InputState& s = detail::InputNow();
    std::string axis = detail::NormalizeKeyName(name);
    float value = DeviceValue(s, axis);
    if (const KeyAxis* keys = FindKeyAxis(axis)) {
        // The eased value was worked out at the frame start, while the raw one is taken from the
        // keys held at the time of the call.
        value = Larger(value, raw ? RawKeyValue(s, *keys) : ValueIn(s.easedAxes, axis));
    }
    value = Larger(value, ValueIn(s.deviceAxes, axis));
    return Larger(value, ValueIn(s.virtualAxes, axis));
}

void EaseKeyAxes(detail::InputState& s, float dt) {
    for (const KeyAxis& axis : KeyAxes()) {
        float target = RawKeyValue(s, axis);
        float& value = s.easedAxes[axis.name];
        if (target == 0) {
            value = Mathf::MoveTowards(value, 0, kKeyGravity * dt);
            continue;
        }
        // With the value at -0.6 and the target now 1, the product is negative, so the value
        // restarts at 0. With dt 0.1 it then ends this frame at 0.3 instead of -0.3.
        if (value * target < 0) {
            value = 0;
        }
        value = Mathf::MoveTowards(value, target, kKeySensitivity * dt);
    }
}

Touch* FindTouch(detail::InputState& s, int fingerId) {
    for (Touch& t : s.touches) {
        if (t.fingerId == fingerId) {
            return &t;
        }
    }
    return nullptr;
}

void ApplyTouchEvent(detail::InputState& s, const detail::InputState::TouchEvent& e) {
    Touch* touch = FindTouch(s, e.fingerId);
    if (e.phase == TouchPhase::Began) {
        // A finger id that is already listed starts over in its old entry, so ids stay unique and
        // FindTouch has one match at most.
        if (!touch) {
            s.touches.push_back(Touch{e.fingerId, e.position, {}, TouchPhase::Began});
        } else {
            *touch = Touch{e.fingerId, e.position, {}, TouchPhase::Began};
        }
        return;
    }
    // A move or end for a finger that is not listed is dropped, as happens when ResetInputAxes has
    // cleared the touches while a finger was still down.
    if (!touch) {
        return;
    }
    // Several moves in one frame add up: x going from 10 to 14 and then to 20 gives a delta of 4 +
    // 6 = 10.
    touch->deltaPosition = touch->deltaPosition + (e.position - touch->position);
    touch->position = e.position;
    bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    if (ends) {
        // An end replaces even Began, so a tap that starts and finishes between two frames is seen
        // for one frame, as Ended.
        touch->phase = e.phase;
    } else if (touch->phase != TouchPhase::Began && e.phase == TouchPhase::Moved) {
        // A touch that began this frame stays Began although it has moved since, so code waiting
        // for Began does not miss it.
        touch->phase = TouchPhase::Moved;
    }
}

void AdvanceTouches(detail::InputState& s) {
    // Touches that ended were visible for the whole last frame and go now. This has to come before
    // the new events are applied, or a fresh end would be removed before anyone could read it.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        // Every surviving touch starts the frame as Stationary with no movement; the queued events
        // then change those that did something.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const auto& e : s.pendingTouches) {
        ApplyTouchEvent(s, e);
    }
    s.pendingTouches.clear();
}

// Runs at the start of every frame: what was fed since the last frame becomes this frame's.
void BeginFrame() {
    detail::InputState& s = detail::InputNow();
    s.down = std::move(s.pendingDown);
    s.up = std::move(s.pendingUp);
    // A moved-from set may still hold anything, so both pending sets are emptied explicitly;
    // otherwise old edges could fire again.
    s.pendingDown.clear();
    s.pendingUp.clear();
    // The delta has to be taken before mouseAtFrameStart moves up to the current position, or it
    // would be zero in every frame.
    s.mouseDelta = s.mouse - s.mouseAtFrameStart;
    s.mouseAtFrameStart = s.mouse;
    s.wheel = s.pendingWheel;
    s.pendingWheel = 0;
    AdvanceTouches(s);
    EaseKeyAxes(s, Time::unscaledDeltaTime());
}

bool ButtonState(std::string_view name, const std::unordered_set<std::string>& set) {
    std::string axis = detail::NormalizeKeyName(name);
    const KeyAxis* keys = FindKeyAxis(axis);
    // For a named axis either side counts, so GetButton("Horizontal") is true for the left and the
    // right key alike. A name that is no axis is looked up as a plain key.
    return keys ? AnyIn(set, keys->positive) || AnyIn(set, keys->negative) : set.count(axis) > 0;
}

std::string MouseKey(int button) {
    return "mouse" + std::to_string(button);
}

} // namespace

namespace detail {

InputState& InputNow() {
    static InputState state;
    static RuntimeWatch watch(FramePhase::FrameStart, [] { BeginFrame(); });
    // Input and InputFeed reach the state through this function, so the first access under a new
    // Runtime replaces the contents. The object itself stays the same one, so references to it
    // remain valid.
    if (watch.CheckNewRuntime()) {
        state = InputState{};
    }
    return state;
}

std::string NormalizeKeyName(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c != ' ' && c != '_') {
            // The cast to unsigned char matters because tolower is undefined for negative values,
            // which a plain char can have.
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    static const std::unordered_map<std::string, std::string> aliases = {
        {"leftarrow", "left"},       {"rightarrow", "right"},
        {"uparrow", "up"},           {"downarrow", "down"},
        {"esc", "escape"},           {"keypadenter", "enter"},
        {"leftcontrol", "leftctrl"}, {"rightcontrol", "rightctrl"}};
    // Aliases are looked up after spaces and case are gone: "Keypad Enter" becomes "keypadenter"
    // and then "enter".
    if (auto it = aliases.find(key); it != aliases.end()) {
        return it->second;
    }
    // "Alpha1" is the key 1 of the main keyboard.
    if (key.size() == 6 && key.starts_with("alpha") &&
        std::isdigit(static_cast<unsigned char>(key[5]))) {
        return key.substr(5);
    }
    return key;
}

} // namespace detail

bool Input::GetKey(std::string_view name) {
    return detail::InputNow().held.count(detail::NormalizeKeyName(name)) > 0;
}
bool Input::GetKeyDown(std::string_view name) {
    return detail::InputNow().down.count(detail::NormalizeKeyName(name)) > 0;
}
bool Input::GetKeyUp(std::string_view name) {
    return detail::InputNow().up.count(detail::NormalizeKeyName(name)) > 0;
}
bool Input::anyKey() {
    return !detail::InputNow().held.empty();
}
bool Input::anyKeyDown() {
    return !detail::InputNow().down.empty();
}
std::vector<std::string> Input::KeysDown() {
    const auto& down = detail::InputNow().down;
    std::vector<std::string> keys(down.begin(), down.end());
    // An unordered set has no fixed order, so sorting gives callers the same list for the same
    // keys.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Input::GetMouseButton(int button) {
    return GetKey(MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) {
    return GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) {
    return GetKeyUp(MouseKey(button));
}
Vector3 Input::mousePosition() {
    Vector2 p = detail::InputNow().mouse;
    return {p.x, p.y, 0};
}
bool Input::mousePresent() {
    return detail::InputNow().mouseSeen;
}

int Input::touchCount() {
    return static_cast<int>(detail::InputNow().touches.size());
}
Touch Input::GetTouch(int index) {
    const auto& all = detail::InputNow().touches;
    // An index out of range gives a default Touch with fingerId 0 and phase Began, which looks
    // like a real one; callers should compare the index with touchCount() first.
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : Touch{};
}
const std::vector<Touch>& Input::touches() {
    // This is the live list, not a copy: the next frame start or a reset changes it, so iterators
    // and element references must not be kept across frames.
    return detail::InputNow().touches;
}
bool Input::simulateMouseWithTouches() {
    return detail::InputNow().simulateMouse;
}
void Input::set_simulateMouseWithTouches(bool simulate) {
    detail::InputNow().simulateMouse = simulate;
}

float Input::GetAxis(std::string_view name) {
    return AxisValue(name, false);
}
float Input::GetAxisRaw(std::string_view name) {
    return AxisValue(name, true);
}
bool Input::GetButton(std::string_view name) {
    return ButtonState(name, detail::InputNow().held);
}
bool Input::GetButtonDown(std::string_view name) {
    return ButtonState(name, detail::InputNow().down);
}
bool Input::GetButtonUp(std::string_view name) {
    return ButtonState(name, detail::InputNow().up);
}

void Input::SetVirtualAxis(std::string_view name, float value) {
    // The value holds across frames until it is set again or cleared, and it is stored as given,
    // without clamping to -1..1.
    detail::InputNow().virtualAxes[detail::NormalizeKeyName(name)] = value;
}
void Input::ClearVirtualAxis(std::string_view name) {
    detail::InputNow().virtualAxes.erase(detail::NormalizeKeyName(name));
}
void Input::ClearVirtualAxes() {
    detail::InputNow().virtualAxes.clear();
}

Vector3 Input::acceleration() {
    return detail::InputNow().acceleration;
}

void Input::ResetInputAxes() {
    detail::InputState& s = detail::InputNow();
    bool simulate = s.simulateMouse;
    Vector2 mouse = s.mouse;
    Vector3 gravity = s.acceleration;
    // Held keys vanish without an up edge, and a later release of such a key gives none either,
    // because KeyUp reports only keys found in held.
    s = detail::InputState{};
    // Where the pointer and the device are does not change by forgetting what was pressed.
    s.simulateMouse = simulate;
    // mouseSeen is false again after the reset, so the next MouseMove counts as a first position
    // and not as a jump from here.
    s.mouse = s.mouseAtFrameStart = mouse;
    s.acceleration = gravity;
}

} // namespace cd
