/*
 * Holds the state shared by all audio sources: the backend, the global pause, the master volume
 * and the list of sources with voices. State() resets the pause and volume when a new Runtime
 * appears, and its watch carries the callback that runs Sync, which updates the registered
 * sources.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <vector>

#include "platform/app/RuntimeWatch.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace cd {
namespace {

struct AudioState {
    bool paused = false;
    double pausedSince = 0;
    double pausedTotal = 0;
    float masterVolume = 1;
};

// Never empty: it starts with the headless backend, and SetBackend swaps null for a new one.
std::unique_ptr<AudioBackend>& BackendSlot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    return backend;
}

std::vector<AudioSource*>& Sources() {
    static std::vector<AudioSource*> sources;
    return sources;
}

AudioState& State() {
    static AudioState state;
    static RuntimeWatch watch(FramePhase::LateFrame, [] { AudioSystem::Sync(); });
    if (watch.CheckNewRuntime()) {
        // The backend is resumed before the reset, which forgets that it was paused.
        if (state.paused) {
            BackendSlot()->PauseAll(false);
        }
        state = AudioState{};
    }
    return state;
}

} // namespace

AudioBackend& AudioSystem::backend() {
    return *BackendSlot();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    BackendSlot() = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

bool AudioSystem::paused() {
    return State().paused;
}

void AudioSystem::SetPaused(bool paused) {
    AudioState& s = State();
    // Pausing twice would otherwise move pausedSince forward and lose paused time.
    if (paused == s.paused) {
        return;
    }
    if (paused) {
        s.pausedSince = RealNow();
    } else {
        s.pausedTotal += RealNow() - s.pausedSince;
    }
    s.paused = paused;
    backend().PauseAll(paused);
}

float AudioSystem::masterVolume() {
    return State().masterVolume;
}
void AudioSystem::SetMasterVolume(float volume) {
    State().masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

double AudioSystem::RealNow() {
    return Runtime::Exists() ? Runtime::Current().RealTime() : 0.0;
}

double AudioSystem::AudioNow() {
    const AudioState& s = State();
    // Paused since 95 with 10 seconds of earlier pauses, the clock stays at 85. Resuming at 100
    // makes the total 15, and it continues from 85.
    return (s.paused ? s.pausedSince : RealNow()) - s.pausedTotal;
}

VoiceId AudioSystem::NewVoiceId() {
    static VoiceId next = 1;
    return next++;
}

void AudioSystem::Register(AudioSource* source) {
    // Called for its side effect: the first call creates the watch that drives Sync.
    State();
    Sources().push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    std::erase(Sources(), source);
}

void AudioSystem::Sync() {
    if (AudioListener* listener = AudioListener::active()) {
        backend().SetListener(listener->transform().position(), listener->transform().rotation());
    }
    // The loop needs a copy because SyncVoices can call Unregister, which erases from the real
    // list.
    auto sources = Sources(); // syncing may retire a source's last voice, never a source
    for (AudioSource* source : sources) {
        source->SyncVoices();
    }
}

} // namespace cd
