#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Where the player hears from (usually on the camera), and the run-wide audio switches: the
// global pause of all sound and the master volume. Both hold across scene changes.
class AudioListener : public Component {
    CD_COMPONENT(AudioListener, Component)
public:
    static bool pause();
    static void set_pause(bool paused);
    static float volume();
    static void set_volume(float volume);

    // The first enabled listener, or null.
    static AudioListener* active();

    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace cd
