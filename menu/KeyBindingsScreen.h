#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cd {

// The keys and display panel of both settings screens (the main menu's and the pause menu's):
// the key of each driving job, changed by pressing its button and then the new key; the
// interface scale; and the colour-blind-safe look of chosen settings. Every change is stored
// at once. What the stored settings held that could not be used (a key that is no key, two
// jobs on one key, a scale out of range) is shown on the panel, and on `settingsNotice` of the
// screen it opens from.
class KeyBindingsScreen : public Component {
    CD_COMPONENT(KeyBindingsScreen, Component)
public:
    Ref<GameObject> panel;
    // The part of the screen the panel replaces while it is open.
    Ref<GameObject> returnTo;
    // One label per driving job, in KeyBindings::Actions() order: the key it is on.
    std::vector<Ref<Text>> keyTexts;
    Ref<Text> scaleText;
    Ref<Text> noticeText;
    Ref<Text> settingsNotice;
    Ref<Image> ColorBlindOn, ColorBlindOff;

    static void Reflect(Reflector<KeyBindingsScreen>& r);
    void Start() override;
    void Update() override;

    void Open();
    void Close();
    // Waits for the next key for job `index` (KeyBindings::Actions() order).
    void Rebind(int index);
    void ResetKeys();
    void ScaleUp();
    void ScaleDown();
    void ColorBlindSafeOn();
    void ColorBlindSafeOff();

    // -1 when no job waits for its key.
    int waitingFor() const { return waiting_; }

private:
    void Refresh();
    void ShowNotice(const std::string& text);
    void TakeKey(const std::string& key);
    void ChangeScale(int step);
    std::string StoredProblems() const;

    int waiting_ = -1;
    uint64_t waitingSince_ = 0; // the frame the wait began
    uint64_t boundAt_ = 0;      // the frame a key was last bound
};

} // namespace cd
