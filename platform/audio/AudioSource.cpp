/*
 * Plays a clip and one-shots as voices on the audio backend and works out from clocks, not from
 * the backend, how far they have got. StartVoice records a voice's start time, duration and the
 * settings it sent, then registers the source with AudioSystem. From then on SyncVoices drops
 * finished voices and sends on settings that differ from the recorded ones, until no voice is left
 * and the source unregisters. Pausing freezes elapsed time, and resuming shifts the start times by
 * the time held.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Log.h"

namespace cd {

CD_REGISTER(AudioSource)

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    CD_FIELDS(r, clip, outputAudioMixerGroup, volume, pitch, loop, mute, playOnAwake, spatialBlend,
              ignoreListenerPause);
    CD_OPS(r, Play, Stop, Pause, UnPause);
}

// AudioSystem keeps a raw pointer to a registered source, so it has to be removed before the
// object goes away.
AudioSource::~AudioSource() {
    StopVoices(true, true);
    AudioSystem::Unregister(this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

// Voice starts and pausedAt_ are readings of this clock, so they can be subtracted from one
// another.
double AudioSource::Clock() const {
    return ignoreListenerPause ? AudioSystem::RealNow() : AudioSystem::AudioNow();
}

double AudioSource::Elapsed(const Voice& voice) const {
    return (paused_ ? pausedAt_ : Clock()) - voice.start;
}

bool AudioSource::Sounding(const Voice& voice) const {
    // The loop flag concerns the main clip only; one-shots end by their duration even on a looping
    // source.
    if (!voice.oneShot && loop) {
        return true;
    }
    return Elapsed(voice) < voice.duration;
}

float AudioSource::VolumeFor(const Voice& voice) const {
    if (mute) {
        return 0;
    }
    float group = outputAudioMixerGroup ? outputAudioMixerGroup->EffectiveVolume() : 1.0f;
    // Only the source's own volume is clamped here, not volumeScale: volume 0.5, scale 2, group
    // 0.8 and master 1 give 0.8.
    return std::clamp(volume, 0.0f, 1.0f) * voice.volumeScale * group * AudioSystem::masterVolume();
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("Can not ") + what + " a disabled audio source (" +
                     gameObject()->Path() + ")");
        return false;
    }
    return true;
}

void AudioSource::StartVoice(std::shared_ptr<AudioClip> sound, float volumeScale, bool oneShot) {
    Voice voice;
    voice.id = AudioSystem::NewVoiceId();
    voice.clip = sound;
    voice.start = Clock();
    // The floor avoids dividing by zero: at pitch 0 a 2 second clip gets a duration of 2000
    // seconds. A negative pitch counts by its magnitude.
    float rate = std::fabs(pitch) > 1e-3f ? std::fabs(pitch) : 1e-3f;
    voice.duration = sound->length() / rate;
    voice.volumeScale = volumeScale;
    voice.oneShot = oneShot;
    // VolumeFor reads volumeScale, so that is set first. The sent values are what SyncVoices later
    // compares against.
    voice.sentVolume = VolumeFor(voice);
    voice.sentPitch = pitch;
    voice.sentLoop = !oneShot && loop;
    ++soundsStarted_;
    lastClipStarted_ = sound->name;
    AudioSystem::backend().StartVoice(
        voice.id, VoiceStart{std::move(sound), voice.sentVolume, pitch, voice.sentLoop,
                             spatialBlend, transform().position(), ignoreListenerPause});
    voices_.push_back(std::move(voice));
    // The flag keeps a source with several voices from being listed, and synced, more than once.
    if (!registered_) {
        AudioSystem::Register(this);
        registered_ = true;
    }
}

void AudioSource::StopVoices(bool oneShots, bool main) {
    std::erase_if(voices_, [&](const Voice& v) {
        // Spares the kinds of voice the caller did not ask to stop.
        if (v.oneShot ? !oneShots : !main) {
            return false;
        }
        AudioSystem::backend().StopVoice(v.id);
        return true;
    });
}

void AudioSource::Play() {
    if (!clip || !CanPlay("play")) {
        return;
    }
    // Resuming comes before the new voice starts; otherwise the new voice would begin later than
    // pausedAt_ and have a negative elapsed time. One-shots survive the restart of the main clip.
    UnPause();
    StopVoices(false, true);
    StartVoice(clip, 1, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("PlayOneShot was called with a null AudioClip on " + gameObject()->Path());
        return;
    }
    if (!CanPlay("play a one-shot on")) {
        return;
    }
    UnPause();
    StartVoice(std::move(oneShot), volumeScale, true);
}

void AudioSource::Stop() {
    StopVoices(true, true);
    // No voice is left whose start needs shifting, so the flag is simply cleared.
    paused_ = false;
}

void AudioSource::Pause() {
    // A second call must not move pausedAt_, or the time already held would count as played.
    if (paused_) {
        return;
    }
    pausedAt_ = Clock();
    paused_ = true;
    for (const Voice& v : voices_) {
        AudioSystem::backend().SetVoicePaused(v.id, true);
    }
}

void AudioSource::UnPause() {
    if (!paused_) {
        return;
    }
    // A voice started at 10, paused at 12 and resumed at 17 gets start 15, so its elapsed time is
    // still 2.
    double held = Clock() - pausedAt_;
    paused_ = false;
    for (Voice& v : voices_) {
        v.start += held;
        AudioSystem::backend().SetVoicePaused(v.id, false);
    }
}

bool AudioSource::isPlaying() const {
    return !paused_ && std::any_of(voices_.begin(), voices_.end(),
                                   [this](const Voice& v) { return Sounding(v); });
}

float AudioSource::time() const {
    for (const Voice& v : voices_) {
        if (v.oneShot || !v.clip) {
            continue;
        }
        // With a 3 second clip, 4 seconds elapsed at pitch 2 make 8: a looping source reports 2,
        // any other reports 3.
        double position = Elapsed(v) * std::fabs(v.sentPitch);
        double length = v.clip->length();
        // Also keeps fmod from dividing by zero.
        if (length <= 0) {
            return 0;
        }
        return static_cast<float>(loop ? std::fmod(position, length) : std::min(position, length));
    }
    return 0;
}

bool AudioSource::SyncVoices() {
    AudioBackend& backend = AudioSystem::backend();
    std::erase_if(voices_, [&](const Voice& v) {
        if (Sounding(v)) {
            return false;
        }
        backend.StopVoice(v.id);
        return true;
    });
    for (Voice& v : voices_) {
        float now = VolumeFor(v);
        if (now != v.sentVolume) {
            backend.SetVoiceVolume(v.id, v.sentVolume = now);
        }
        if (pitch != v.sentPitch) {
            backend.SetVoicePitch(v.id, v.sentPitch = pitch);
        }
        bool loops = !v.oneShot && loop;
        if (loops != v.sentLoop) {
            backend.SetVoiceLoop(v.id, v.sentLoop = loops);
        }
        // Positions are sent on every sync without a comparison, as no last position is recorded.
        if (spatialBlend > 0) {
            backend.SetVoicePosition(v.id, transform().position(), spatialBlend);
        }
    }
    if (voices_.empty() && registered_) {
        AudioSystem::Unregister(this);
        // Lets the next StartVoice register the source again.
        registered_ = false;
    }
    return !voices_.empty();
}

} // namespace cd
