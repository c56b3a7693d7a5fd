#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Component.h"

namespace cd {

// Gathers the player car's sound sources (those on its own object and below it) into the
// mixer's "Driving" group, so a result panel or leaving the scene can mute them all at once.
class CarAudioMixer : public Component {
    CD_COMPONENT(CarAudioMixer, Component)
public:
    static inline Ref<CarAudioMixer> instance;

    std::shared_ptr<AudioMixer> Mixer;
    std::vector<std::shared_ptr<AudioMixerGroup>> group;
    std::vector<Ref<AudioSource>> audioSource;

    static void Reflect(Reflector<CarAudioMixer>& r);
    void Awake() override;

    void PauseCarAudio();
    void ResumeCarAudio();

private:
    Task<> FindAudioSources();
    void SetMuted(bool muted);
};

} // namespace cd
