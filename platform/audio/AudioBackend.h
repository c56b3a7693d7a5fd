#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Math.h"

namespace cd {

using VoiceId = uint64_t;

// What a backend needs to start one sound.
struct VoiceStart {
    std::shared_ptr<AudioClip> clip;
    float volume = 1; // mute, source, one-shot scale, mixer groups and listener together
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0; // 0 = flat, 1 = fully placed at `position`
    Vector3 position;
    // Keeps playing through the global pause (menu sounds while the game is paused).
    bool ignoresGlobalPause = false;
};

// Where sounds are heard. The model (AudioSource) decides what plays and for how long; the
// backend makes it audible and is told every change. Voice ids are unique for the run. The
// desktop mixes with SDL2_mixer; headless nothing is heard.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void StartVoice(VoiceId voice, const VoiceStart& start) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void SetVoicePaused(VoiceId voice, bool paused) = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
    virtual void SetVoicePitch(VoiceId voice, float pitch) = 0;
    virtual void SetVoiceLoop(VoiceId voice, bool loop) = 0;
    virtual void SetVoicePosition(VoiceId voice, const Vector3& position, float spatialBlend) = 0;
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    // The global pause: every voice but those that ignore it, including voices started while
    // it holds.
    virtual void PauseAll(bool paused) = 0;
};

class HeadlessAudioBackend final : public AudioBackend {
public:
    void StartVoice(VoiceId, const VoiceStart&) override {}
    void StopVoice(VoiceId) override {}
    void SetVoicePaused(VoiceId, bool) override {}
    void SetVoiceVolume(VoiceId, float) override {}
    void SetVoicePitch(VoiceId, float) override {}
    void SetVoiceLoop(VoiceId, bool) override {}
    void SetVoicePosition(VoiceId, const Vector3&, float) override {}
    void SetListener(const Vector3&, const Quaternion&) override {}
    void PauseAll(bool) override {}
};

} // namespace cd
