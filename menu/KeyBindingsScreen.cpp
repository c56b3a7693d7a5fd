/*
 * Drives the panel where driving keys are rebound and the interface scale and colour-blind option
 * are changed. Rebind starts a wait for one action, Update passes the next ordinary key to
 * TakeKey, and KeyBindings accepts or refuses it. The index of the waiting action is in waiting_,
 * or -1 when none waits. Two frame stamps keep one key press from both working a button and
 * counting as a binding. Refresh redraws the labels and marks from the stored settings after a
 * change.
 */
#include "menu/KeyBindingsScreen.h"

#include <algorithm>
#include <array>

#include "core/SettingsPanel.h"
#include "platform/input/Input.h"
#include "platform/input/KeyBindings.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/ui/DisplayPrefs.h"

namespace cd {
namespace {

// Keys with jobs of their own on every screen: pressing one while a job waits for its key
// neither binds it nor complains.
bool NavigationKey(const std::string& key) {
    static constexpr std::array<std::string_view, 9> keys = {
        "return", "enter", "tab", "up", "down", "left", "right", "escape", "f1"};
    return std::find(keys.begin(), keys.end(), key) != keys.end() || key.starts_with("mouse") ||
           key.starts_with("joystick");
}

void Mark(const Ref<Image>& image, bool chosen) {
    if (image) {
        image->color = chosen ? SettingsPanel::kSelected : SettingsPanel::kUnselected;
    }
}

void SetText(const Ref<Text>& label, const std::string& text) {
    if (label) {
        label->text = text;
    }
}

} // namespace

CD_REGISTER(KeyBindingsScreen)

void KeyBindingsScreen::Reflect(Reflector<KeyBindingsScreen>& r) {
    CD_REQUIRED_FIELDS(r, panel, returnTo);
    CD_FIELDS(r, keyTexts, scaleText, noticeText, settingsNotice, ColorBlindOn, ColorBlindOff);
    CD_OPS(r, Open, Close, Rebind, ResetKeys, ScaleUp, ScaleDown, ColorBlindSafeOn,
           ColorBlindSafeOff);
}

// Joins the problems with "; " and returns an empty string when there are none, which Start tests
// for.
std::string KeyBindingsScreen::StoredProblems() const {
    std::string text;
    for (const std::string& problem : KeyBindings::problems()) {
        text += (text.empty() ? "" : "; ") + problem;
    }
    if (!DisplayPrefs::problem().empty()) {
        text += (text.empty() ? "" : "; ") + DisplayPrefs::problem();
    }
    return text;
}

void KeyBindingsScreen::Start() {
    Refresh();
    std::string problems = StoredProblems();
    ShowNotice(problems);
    if (!problems.empty()) {
        SetText(settingsNotice, "Some key or display settings could not be used: see KEYS");
    }
}

void KeyBindingsScreen::Refresh() {
    const auto& actions = KeyBindings::Actions();
    // Labels pair with actions by position, the same index Rebind takes; the shorter list ends the
    // loop.
    for (size_t i = 0; i < keyTexts.size() && i < actions.size(); ++i) {
        bool waiting = waiting_ == static_cast<int>(i);
        SetText(keyTexts[i], waiting
                                 ? "PRESS A KEY"
                                 : KeyBindings::Display(KeyBindings::KeyFor(actions[i].action)));
    }
    SetText(scaleText, std::to_string(DisplayPrefs::uiScalePercent()) + " %");
    // Both marks come from one flag, so the two choices cannot be highlighted together.
    Mark(ColorBlindOn, DisplayPrefs::colorBlindSafe());
    Mark(ColorBlindOff, !DisplayPrefs::colorBlindSafe());
}

void KeyBindingsScreen::ShowNotice(const std::string& text) {
    SetText(noticeText, text);
}

void KeyBindingsScreen::Open() {
    waiting_ = -1;
    if (returnTo) {
        returnTo->SetActive(false);
    }
    panel->SetActive(true);
    Refresh();
    ShowNotice(StoredProblems());
}

void KeyBindingsScreen::Close() {
    // Ends the wait, so a key pressed after closing is not bound.
    waiting_ = -1;
    panel->SetActive(false);
    if (returnTo) {
        returnTo->SetActive(true);
    }
    Refresh();
}

void KeyBindingsScreen::Rebind(int index) {
    if (index < 0 || index >= static_cast<int>(KeyBindings::Actions().size())) {
        Log::Warning("KeyBindingsScreen.Rebind: no driving job " + std::to_string(index));
        return;
    }
    // A key that is also a button's submit key (space) presses the focused button as it
    // binds, before or after this panel takes it: that press must not start another wait.
    if (boundAt_ == Time::frameCount()) {
        return;
    }
    // While a job waits, an ordinary key that also presses a button belongs to Update, so the wait
    // does not move to that button's job. A mouse click or Enter counts as navigation and may move
    // it.
    for (const std::string& key : Input::KeysDown()) {
        if (!NavigationKey(key) && waiting_ >= 0) {
            return;
        }
    }
    waiting_ = index;
    // Update skips this frame, so a Space press that worked the button is not taken as the key to
    // bind.
    waitingSince_ = Time::frameCount();
    ShowNotice("");
    Refresh();
    Log::Info(std::string("Waiting for a key for ") + KeyBindings::Actions()[index].label);
}

void KeyBindingsScreen::Update() {
    if (waiting_ < 0 || Time::frameCount() == waitingSince_) {
        return;
    }
    for (const std::string& key : Input::KeysDown()) {
        if (!NavigationKey(key)) {
            TakeKey(key);
            return;
        }
    }
}

void KeyBindingsScreen::TakeKey(const std::string& key) {
    // The index is valid here: Rebind checked its range, and Update calls this only when it is not
    // negative.
    const KeyBindings::ActionInfo& info = KeyBindings::Actions()[static_cast<size_t>(waiting_)];
    std::string refused = KeyBindings::Bind(info.action, key);
    // An empty string means the key was accepted; otherwise it is the reason to show the player.
    if (refused.empty()) {
        waiting_ = -1;
        // Rebind compares this stamp to drop a button press made by the same key in the same
        // frame.
        boundAt_ = Time::frameCount();
        ShowNotice("");
        SetText(settingsNotice, "");
    } else {
        // Still waiting: the player tries another key (or goes back).
        ShowNotice(refused);
    }
    Refresh();
}

void KeyBindingsScreen::ResetKeys() {
    waiting_ = -1;
    KeyBindings::ResetAll();
    ShowNotice("");
    Refresh();
}

// Refresh reads the scale back from DisplayPrefs, so the label shows the value held there and not
// the one asked for. An accepted change returns empty text, which clears the notice.
void KeyBindingsScreen::ChangeScale(int step) {
    int next = DisplayPrefs::uiScalePercent() + step;
    std::string refused = DisplayPrefs::SetUiScale(next);
    ShowNotice(refused);
    Refresh();
}

void KeyBindingsScreen::ScaleUp() {
    ChangeScale(DisplayPrefs::kScaleStep);
}

void KeyBindingsScreen::ScaleDown() {
    ChangeScale(-DisplayPrefs::kScaleStep);
}

void KeyBindingsScreen::ColorBlindSafeOn() {
    DisplayPrefs::SetColorBlindSafe(true);
    Refresh();
}

void KeyBindingsScreen::ColorBlindSafeOff() {
    DisplayPrefs::SetColorBlindSafe(false);
    Refresh();
}

} // namespace cd
