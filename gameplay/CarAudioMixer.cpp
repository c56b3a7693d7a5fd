/*
 * Collects the audio sources shortly after Awake, routes them to the first "Driving" group and
 * mutes or unmutes the collected list as a whole.
 */
#include "gameplay/CarAudioMixer.h"

#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
StaticReset resetInstance([] { CarAudioMixer::instance.Reset(); });
}

void CarAudioMixer::Reflect(Reflector<CarAudioMixer>& r) {
    r.Field("Mixer", &CarAudioMixer::Mixer)
        .Field("audioSource", &CarAudioMixer::audioSource)
        .Op("PauseCarAudio", &CarAudioMixer::PauseCarAudio)
        .Op("ResumeCarAudio", &CarAudioMixer::ResumeCarAudio);
}

void CarAudioMixer::Awake() {
    instance = this;
    // Started before group is filled, but its 0.2 second wait lets Awake finish first, so the loop
    // there sees the groups.
    StartCoroutine(FindAudioSources());
    if (Mixer) {
        group = Mixer->FindMatchingGroups("Driving");
    }
}

Task<> CarAudioMixer::FindAudioSources() {
    co_await WaitForSeconds{0.2f};
    audioSource.clear();
    for (AudioSource* source : gameObject()->GetComponentsInChildren<AudioSource>(false)) {
        audioSource.emplace_back(source);
        if (!group.empty()) {
            source->outputAudioMixerGroup = group[0];
        }
    }
}

void CarAudioMixer::SetMuted(bool muted) {
    for (auto& source : audioSource) {
        // A source may have been destroyed since it was collected, so each reference is tested
        // before use.
        if (source) {
            source->mute = muted;
        }
    }
}

void CarAudioMixer::PauseCarAudio() {
    SetMuted(true);
}

void CarAudioMixer::ResumeCarAudio() {
    SetMuted(false);
}

CD_REGISTER(CarAudioMixer)

} // namespace cd
