/*
 * Turns SDL events into InputFeed calls. Handle sorts each event by type to a handler, which
 * translates device codes and coordinates and then feeds keys, pointer, touches or axes. Keyboard
 * keys and gamepad buttons both go through Press and Release, which share the counts in held_,
 * while sticks and triggers are stored and fed together by FeedSticks. Mouse moves and the first
 * finger also leave their x in pointerX_, which Update later turns into a tilt when no
 * accelerometer is open.
 */
#include "platform/desktop/InputRouter.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

#include "platform/desktop/DeviceNames.h"
#include "platform/desktop/Window.h"
#include "platform/driving/ControlMode.h"
#include "platform/input/InputFeed.h"

namespace cd {
namespace {

constexpr float kStickDeadZone = 0.15f;
constexpr float kStandardGravity = 9.80665f;

// Maps a raw axis value to -1..1 with a dead zone. The raw minimum -32768 divides to slightly
// below -1, hence the clamp. A reading of 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5, and full
// deflection still reaches 1.
float StickValue(Sint16 raw) {
    float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    if (std::fabs(v) < kStickDeadZone) {
        return 0;
    }
    // Rescaled past the dead zone so a light push still starts from zero.
    return (v - std::copysign(kStickDeadZone, v)) / (1 - kStickDeadZone);
}

// Keeps the sign of whichever value is further from zero; on a tie the first one wins.
float Larger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

} // namespace

// Devices are closed before the subsystems they belong to are shut down, and those only if Open
// managed to start them.
InputRouter::~InputRouter() {
    for (auto& [id, pad] : gamepads_) {
        SDL_GameControllerClose(pad);
    }
    if (accelerometer_) {
        SDL_SensorClose(accelerometer_);
    }
    if (opened_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    }
}

void InputRouter::Open() {
    // Touches reach the game as touches; Input itself lets the first finger act as the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The hints are set before the subsystems start, so that no translated duplicate events are
    // made in either direction.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    opened_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0;
    if (!opened_) {
        return;
    }
    // Takes the first accelerometer found. If it can't be opened the pointer stays null and Update
    // falls back on the mouse.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            break;
        }
    }
}

// Builds a gravity vector of length 1 from the pointer's place. At three quarters of the width the
// lean is 0.75 * 2 - 1 = 0.5 and z is -sqrt(1 - 0.25), about -0.87; in the middle it is (0, 0,
// -1). Positions outside the window are clamped, and a width of 0 counts as the middle.
Vector3 InputRouter::TiltFromPointer(float x, float width) {
    float lean = width > 0 ? Mathf::Clamp(x / width * 2 - 1, -1.0f, 1.0f) : 0;
    return {lean, 0, -std::sqrt(std::max(0.0f, 1 - lean * lean))};
}

// Feeds one acceleration a frame. A failed sensor read feeds nothing, so no false zero is sent.
void InputRouter::Update() {
    if (accelerometer_) {
        float values[3] = {0, 0, 0};
        if (SDL_SensorGetData(accelerometer_, values, 3) == 0) {
            // SDL reports the push against gravity in m/s^2; the game reads gravity in g.
            InputFeed::Acceleration({-values[0] / kStandardGravity, -values[1] / kStandardGravity,
                                     -values[2] / kStandardGravity});
        }
    } else if (ControlMode::Get() == MobileControlMode::Tilt) {
        // Until the pointer has been seen over the window the car goes straight on.
        float width = static_cast<float>(window_.PixelWidth());
        InputFeed::Acceleration(TiltFromPointer(pointerX_.value_or(width * 0.5f), width));
    }
}

// Events the overlay has claimed are dropped, except key and mouse button releases. A key pressed
// before the overlay took over would otherwise stay down in the game. A release whose press was
// dropped does no harm for keys, since Release ignores keys that aren't held.
void InputRouter::Handle(const SDL_Event& event, bool pointerTaken, bool keysTaken) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!keysTaken || event.type == SDL_KEYUP) {
            HandleKey(event);
        }
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        if (!pointerTaken || event.type == SDL_MOUSEBUTTONUP) {
            HandleMouse(event);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleTouch(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        HandleGamepadDevice(event);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        HandleGamepadButton(event);
        break;
    case SDL_CONTROLLERAXISMOTION:
        HandleGamepadAxis(event);
        break;
    default:
        break;
    }
}

// Only the step from 0 to 1 reports a key down. If a keyboard key and a pad button both press the
// same key, the count goes to 2 and the game sees one press.
void InputRouter::Press(const std::string& key) {
    if (held_[key]++ == 0) {
        InputFeed::KeyDown(key);
    }
}

void InputRouter::Release(const std::string& key) {
    auto it = held_.find(key);
    // A release can arrive with nothing held, for instance after ReleaseAll has cleared the
    // counts; letting it through would make the count negative and swallow the next press.
    if (it == held_.end() || it->second == 0) {
        return;
    }
    if (--it->second == 0) {
        InputFeed::KeyUp(key);
    }
}

// Reports key up once for each held key, whatever its count, and clears the counts so that late
// releases are ignored. The stick and trigger values are zeroed and fed too, so the axes return to
// rest until the next axis event.
void InputRouter::ReleaseAll() {
    for (auto& [key, count] : held_) {
        if (count > 0) {
            InputFeed::KeyUp(key);
        }
        count = 0;
    }
    for (int button = 0; button < 3; ++button) {
        InputFeed::MouseButton(button, false);
    }
    stickX_ = stickY_ = leftTrigger_ = rightTrigger_ = 0;
    FeedSticks();
}

void InputRouter::HandleKey(const SDL_Event& event) {
    // Auto-repeat sends further key downs for one physical press. Counting them would raise held_
    // above 1, and the single key up could not bring it back to 0.
    if (event.key.repeat) {
        return;
    }
    std::string key = DeviceNames::Key(event.key.keysym.sym);
    if (key.empty()) {
        return;
    }
    if (event.type == SDL_KEYDOWN) {
        Press(key);
    } else {
        Release(key);
    }
}

// Scales window units to drawable pixels and flips y. With a ratio of 2 and a drawable height of
// 1200, a windowY of 100 gives 1200 - 200 = 1000 from the bottom.
Vector2 InputRouter::PointerPixels(int windowX, int windowY) const {
    float ratio = window_.PixelRatio();
    return {static_cast<float>(windowX) * ratio,
            static_cast<float>(window_.PixelHeight()) - static_cast<float>(windowY) * ratio};
}

void InputRouter::HandleMouse(const SDL_Event& event) {
    // Touch screens also report their touches as a mouse; the touches already count.
    if ((event.type == SDL_MOUSEMOTION && event.motion.which == SDL_TOUCH_MOUSEID) ||
        ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
         event.button.which == SDL_TOUCH_MOUSEID)) {
        return;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        Vector2 p = PointerPixels(event.motion.x, event.motion.y);
        pointerX_ = p.x;
        InputFeed::MouseMove(p);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Input numbers the buttons as the game does: 0 left, 1 right, 2 middle.
        int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                     : event.button.button == SDL_BUTTON_RIGHT  ? 1
                     : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
        if (button >= 0) {
            // The position goes in before the button, so the click lands where it happened even if
            // no motion event came first.
            InputFeed::MouseMove(PointerPixels(event.button.x, event.button.y));
            InputFeed::MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        InputFeed::MouseWheel(event.wheel.preciseY);
        break;
    default:
        break;
    }
}

// Gives SDL's finger id a small number that stays the same until the finger lifts. With fingers 0
// and 1 down, lifting 0 frees that number and the next new finger gets it, while the other remains
// 1. The number is read before the entry is erased, so the final event still carries it.
int InputRouter::FingerIndex(int64_t sdlFinger, bool lifting) {
    auto it = fingers_.find(sdlFinger);
    int index = 0;
    if (it != fingers_.end()) {
        index = it->second;
    } else {
        // The smallest free id, as a phone numbers its fingers.
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [index](const auto& f) { return f.second == index; })) {
            ++index;
        }
        fingers_[sdlFinger] = index;
    }
    if (lifting) {
        fingers_.erase(sdlFinger);
    }
    return index;
}

void InputRouter::HandleTouch(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    // SDL gives touch positions as fractions of the window with y growing downwards, so they are
    // scaled to drawable pixels and y is flipped to match the mouse.
    Vector2 position{f.x * static_cast<float>(window_.PixelWidth()),
                     (1 - f.y) * static_cast<float>(window_.PixelHeight())};
    TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                       : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
    int finger = FingerIndex(static_cast<int64_t>(f.fingerId), phase == TouchPhase::Ended);
    if (finger == 0) {
        pointerX_ = position.x;
    }
    InputFeed::Touch(finger, phase, position);
}

void InputRouter::HandleGamepadDevice(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // In an added event `which` is a device index, but in a removed event it is the instance
        // id. The pad is therefore stored under its instance id, so that removal finds it.
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            gamepads_[id] = pad;
        }
        return;
    }
    auto it = gamepads_.find(event.cdevice.which);
    if (it != gamepads_.end()) {
        SDL_GameControllerClose(it->second);
        gamepads_.erase(it);
        // A pad that is gone sends no more button releases or axis changes. The counts don't say
        // which device holds a key, so everything is let go, keys held on the keyboard included.
        ReleaseAll();
    }
}

void InputRouter::HandleGamepadButton(const SDL_Event& event) {
    // One button may stand for several keys; each is counted on its own.
    for (const std::string& key : DeviceNames::GamepadButton(event.cbutton.button)) {
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            Press(key);
        } else {
            Release(key);
        }
    }
}

// Stores the changed axis and feeds both results again. The values are shared by every pad, so the
// latest event for an axis wins. Other axes return early and leave the feed alone.
void InputRouter::HandleGamepadAxis(const SDL_Event& event) {
    float value = StickValue(event.caxis.value);
    switch (event.caxis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        stickX_ = value;
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        stickY_ = -value; // SDL's y grows downwards; pushing forward drives forward
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        leftTrigger_ = std::max(0.0f, value);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        rightTrigger_ = std::max(0.0f, value);
        break;
    default:
        return;
    }
    FeedSticks();
}

// Stick and triggers compete for the vertical axis and the stronger one counts. With the stick at
// 0.3, the right trigger at 0.8 and the left at 0.1, the triggers give 0.7 and win.
void InputRouter::FeedSticks() {
    InputFeed::Axis("Horizontal", stickX_);
    // The right trigger is the throttle and the left one the brake, as in racing games.
    InputFeed::Axis("Vertical", Larger(stickY_, rightTrigger_ - leftTrigger_));
}

} // namespace cd
