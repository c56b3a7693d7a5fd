#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"

namespace cd {

class AudioSource;

// The run-wide side of audio: the backend, the global pause, the audio clock and the live
// sources. Sound follows real time, not the game's time scale; the audio clock is real time
// with the global pause taken out, so a paused sound resumes where it stood. A new Runtime
// starts unpaused.
class AudioSystem {
public:
    static AudioBackend& backend();
    // The desktop installs its mixer at launch; null goes back to the silent one.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);

    static bool paused();
    static void SetPaused(bool paused);
    static float masterVolume();
    static void SetMasterVolume(float volume);

    // Real seconds of the running game.
    static double RealNow();
    // Real seconds less the time spent in the global pause.
    static double AudioNow();
    static VoiceId NewVoiceId();

    // Sources with voices, which Sync follows.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
    // Once a frame, after LateUpdate: passes changed volumes, pitches and positions on to the
    // backend and retires finished voices.
    static void Sync();
};

} // namespace cd
