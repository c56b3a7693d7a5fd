#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/desktop/PcmClip.h"
#include "platform/desktop/VoicePlayback.h"

struct Mix_Chunk;

namespace cd {

// The audio model made audible through SDL2_mixer. Each voice owns a mixer channel; the
// channel loops a silent chunk and a channel effect writes the voice's own samples over it,
// so pitch (the engine following the revs), looping and placement are ours while SDL2_mixer
// mixes, pauses and clips the channels.
//
// Locking: the effect runs on the audio thread under SDL's device lock and then takes ours,
// so nothing here calls SDL_mixer while holding our lock.
class MixerAudioBackend final : public AudioBackend {
public:
    // Null, with one log line, when there is no audio device; the game then runs silent.
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;

    void StartVoice(VoiceId voice, const VoiceStart& start) override;
    void StopVoice(VoiceId voice) override;
    void SetVoicePaused(VoiceId voice, bool paused) override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void SetVoicePitch(VoiceId voice, float pitch) override;
    void SetVoiceLoop(VoiceId voice, bool loop) override;
    void SetVoicePosition(VoiceId voice, const Vector3& position, float spatialBlend) override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void PauseAll(bool paused) override;

    size_t VoiceCount() const;
    // Holds every voice, those that play through the global pause too, while the whole game
    // is held (a full-screen advertisement); the global pause is left as the game set it.
    void Suspend(bool suspended);
    bool suspended() const;

private:
    struct Voice {
        int channel = -1;
        std::unique_ptr<VoicePlayback> playback;
        float volume = 1;
        float spatialBlend = 0;
        Vector3 position;
        bool paused = false;
        bool ignoresGlobalPause = false;
    };
    struct CachedPcm {
        std::weak_ptr<AudioClip> source;
        std::shared_ptr<const PcmClip> pcm;
    };

    explicit MixerAudioBackend(int frequency);
    static void ChannelEffect(int channel, void* stream, int length, void* self);
    int PlaySilence();
    std::shared_ptr<const PcmClip> PcmFor(const std::shared_ptr<AudioClip>& clip);
    void ApplyGains(Voice& voice);
    void ReapplyHolds();
    bool Held(const Voice& voice) const {
        return suspended_ || voice.paused || (globalPause_ && !voice.ignoresGlobalPause);
    }
    void ApplyHold(int channel, bool held);

    int frequency_;
    Mix_Chunk* silence_ = nullptr;
    std::vector<float> silenceData_;
    mutable std::mutex mutex_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<VoicePlayback*> playbackByChannel_;
    std::map<const AudioClip*, CachedPcm> pcmCache_;
    Vector3 listenerPosition_;
    Quaternion listenerRotation_;
    bool globalPause_ = false;
    bool suspended_ = false;
};

} // namespace cd
