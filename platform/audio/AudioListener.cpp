/*
 * Lists the enabled listeners in the order they were enabled, so when the active one is disabled
 * the next takes over; pause and volume pass straight to AudioSystem.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "platform/audio/AudioSystem.h"

namespace cd {
namespace {

std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

} // namespace

CD_REGISTER(AudioListener)

bool AudioListener::pause() {
    return AudioSystem::paused();
}
void AudioListener::set_pause(bool paused) {
    AudioSystem::SetPaused(paused);
}
float AudioListener::volume() {
    return AudioSystem::masterVolume();
}
void AudioListener::set_volume(float volume) {
    AudioSystem::SetMasterVolume(volume);
}

AudioListener* AudioListener::active() {
    return Listeners().empty() ? nullptr : Listeners().front();
}

AudioListener::~AudioListener() {
    // Keeps a dangling pointer out of the list if OnDisable did not run; erasing an absent
    // listener does nothing.
    std::erase(Listeners(), this);
}
void AudioListener::OnEnable() {
    Listeners().push_back(this);
}
void AudioListener::OnDisable() {
    std::erase(Listeners(), this);
}

} // namespace cd
