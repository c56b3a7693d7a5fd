#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/runtime/Component.h"

namespace cd {

// A sound emitter on a scene object. Play() plays `clip` from its start (again from the start
// when it was playing); PlayOneShot() adds a clip on top that plays once, and the source is
// playing while any of its sounds is. A sound lasts its clip's length divided by the pitch it
// started with, in real time, whatever the game's time scale; looping ones last until
// stopped. Pause() holds the source (not playing); the global pause (AudioListener::pause)
// holds every source but those that ignore it, and they still count as playing.
//
// A muted source plays silently. Switching the source or its object off stops it; switching it
// on plays `clip` again when playOnAwake is set.
class AudioSource : public Component {
    CD_COMPONENT(AudioSource, Component)
public:
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;
    bool ignoreListenerPause = false;

    static void Reflect(Reflector<AudioSource>& r);

    void Play();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Where the main clip's playback is, in seconds of the clip.
    float time() const;
    // How many sounds (clips and one-shots) this source has started, and the last one's clip.
    int soundsStarted() const { return soundsStarted_; }
    const std::string& lastClipStarted() const { return lastClipStarted_; }

    ~AudioSource() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by AudioSystem each frame; false once the source has no sound left.
    bool SyncVoices();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<AudioClip> clip;
        double start = 0;
        double duration = 0;
        float volumeScale = 1;
        bool oneShot = false;
        float sentVolume = 0;
        float sentPitch = 1;
        bool sentLoop = false;
    };

    bool CanPlay(const char* what) const;
    double Clock() const;
    double Elapsed(const Voice& voice) const;
    bool Sounding(const Voice& voice) const;
    float VolumeFor(const Voice& voice) const;
    void StartVoice(std::shared_ptr<AudioClip> sound, float volumeScale, bool oneShot);
    void StopVoices(bool oneShots, bool main);

    std::vector<Voice> voices_;
    bool paused_ = false;
    double pausedAt_ = 0;
    bool registered_ = false;
    int soundsStarted_ = 0;
    std::string lastClipStarted_;
};

} // namespace cd
