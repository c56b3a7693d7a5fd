/*
 * Plays voices through SDL_mixer by looping a silent chunk on a channel and overwriting its output
 * in an effect callback. StartVoice claims a channel and publishes a VoicePlayback for it in
 * playbackByChannel_, which ChannelEffect looks up and renders on the audio thread. The mutex
 * guards the voices, the listener and the pause flags shared between the two threads. SDL_mixer
 * calls are made outside that mutex: the callback runs under the mixer's audio lock and then takes
 * the mutex, so taking them in the opposite order could deadlock.
 */
#include "platform/desktop/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstring>

#include "platform/desktop/SpatialMix.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024; // about 23 ms: a horn press is heard at once
constexpr int kInitialChannels = 32;
constexpr int kSilenceFrames = 4096;

} // namespace

// Returns null when the audio subsystem or device can't be opened, undoing the subsystem's start
// in the second case.
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No audio device (") + SDL_GetError() + "): the game runs silent");
        return nullptr;
    }
    // Float stereo exactly, converted by SDL where the device differs: the voices write floats.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, 2, kBufferFrames, nullptr, 0) != 0) {
        Log::Warning(std::string("No audio device (") + Mix_GetError() + "): the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = kFrequency, channels = 2;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kInitialChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(frequency));
}

MixerAudioBackend::MixerAudioBackend(int frequency) : frequency_(frequency) {
    silenceData_.assign(kSilenceFrames * 2, 0.0f);
    // The chunk points straight at silenceData_ without copying it, so the vector must not be
    // resized or freed before the chunk. It holds 4096 stereo frames, 8192 floats.
    silence_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(silenceData_.data()),
                                 static_cast<Uint32>(silenceData_.size() * sizeof(float)));
    playbackByChannel_.assign(kInitialChannels, nullptr);
}

// Halting comes first, so that no callback reads the voices while they are destroyed, and the
// chunk is freed while the mixer is still open.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_FreeChunk(silence_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Called by the mixer with a length in bytes. A stereo float frame takes 8, so 8192 bytes are 1024
// frames. A channel with no playback yet, or one beyond the table because the pool has just grown,
// gets zeros.
void MixerAudioBackend::ChannelEffect(int channel, void* stream, int length, void* self) {
    auto* backend = static_cast<MixerAudioBackend*>(self);
    auto* out = static_cast<float*>(stream);
    int frames = length / static_cast<int>(2 * sizeof(float));
    std::lock_guard lock(backend->mutex_);
    VoicePlayback* playback = static_cast<size_t>(channel) < backend->playbackByChannel_.size()
                                  ? backend->playbackByChannel_[channel]
                                  : nullptr;
    if (playback) {
        playback->Render(out, frames, backend->frequency_);
    } else {
        std::memset(stream, 0, static_cast<size_t>(length));
    }
}

int MixerAudioBackend::PlaySilence() {
    // Loops without end, so the channel stays occupied until it is halted, whatever the length of
    // the clip.
    int channel = Mix_PlayChannel(-1, silence_, -1);
    if (channel < 0) {
        // Every channel is busy: grow the pool rather than drop the sound.
        int count = Mix_AllocateChannels(-1);
        // Doubles the pool, say from 32 to 64. playbackByChannel_ is only extended later, in
        // StartVoice.
        Mix_AllocateChannels(count * 2);
        channel = Mix_PlayChannel(-1, silence_, -1);
    }
    if (channel >= 0) {
        Mix_Volume(channel, MIX_MAX_VOLUME);
        // Registered on each start because SDL_mixer drops a channel's effects when it stops.
        // Until then the channel plays only the silent chunk.
        Mix_RegisterEffect(channel, &MixerAudioBackend::ChannelEffect, nullptr, this);
    }
    return channel;
}

// Converts a clip once and shares the samples among its voices. The weak reference tells a new
// clip at a reused address from the old one; voices still playing the old samples keep them
// through their own pointer. The clip must not be null.
std::shared_ptr<const PcmClip> MixerAudioBackend::PcmFor(const std::shared_ptr<AudioClip>& clip) {
    CachedPcm& cached = pcmCache_[clip.get()];
    if (!cached.pcm || cached.source.lock() != clip) {
        cached.source = clip;
        cached.pcm = std::make_shared<const PcmClip>(PcmClip::From(*clip));
    }
    return cached.pcm;
}

// The caller holds the mutex. A volume of 0.5 with a left mix of 0.8 gives a left gain of 0.4.
void MixerAudioBackend::ApplyGains(Voice& voice) {
    SpatialMix mix = SpatialMix::Compute(listenerPosition_, listenerRotation_, voice.position,
                                         voice.spatialBlend);
    voice.playback->SetGains(voice.volume * mix.left, voice.volume * mix.right);
}

void MixerAudioBackend::ApplyHold(int channel, bool held) {
    if (held) {
        Mix_Pause(channel);
    } else {
        Mix_Resume(channel);
    }
}

// Does nothing without a clip or a free channel. The samples and channel are obtained before
// locking; the voice is then filled in and published as a whole, so the callback sees either no
// playback or a complete one.
void MixerAudioBackend::StartVoice(VoiceId id, const VoiceStart& start) {
    if (!start.clip) {
        return;
    }
    auto pcm = PcmFor(start.clip);
    int channel = PlaySilence();
    if (channel < 0) {
        return;
    }
    bool held = false;
    {
        std::lock_guard lock(mutex_);
        Voice voice;
        voice.channel = channel;
        voice.playback = std::make_unique<VoicePlayback>(std::move(pcm), start.loop);
        voice.playback->SetPitch(start.pitch);
        voice.volume = start.volume;
        voice.spatialBlend = start.spatialBlend;
        voice.position = start.position;
        voice.ignoresGlobalPause = start.ignoresGlobalPause;
        ApplyGains(voice);
        if (static_cast<size_t>(channel) >= playbackByChannel_.size()) {
            playbackByChannel_.resize(static_cast<size_t>(channel) + 1, nullptr);
        }
        playbackByChannel_[channel] = voice.playback.get();
        held = Held(voice);
        voices_[id] = std::move(voice);
    }
    // Whether the voice is held was decided under the lock, but the mixer is told after it is
    // released.
    ApplyHold(channel, held);
}

void MixerAudioBackend::StopVoice(VoiceId id) {
    int channel = -1;
    // Declared outside the locked block so that the playback outlives both the lock and the halt
    // below. The table entry is cleared first, so the callback writes silence in between.
    std::unique_ptr<VoicePlayback> ended;
    {
        std::lock_guard lock(mutex_);
        auto it = voices_.find(id);
        if (it == voices_.end()) {
            return;
        }
        channel = it->second.channel;
        playbackByChannel_[channel] = nullptr;
        ended = std::move(it->second.playback);
        voices_.erase(it);
    }
    Mix_HaltChannel(channel);
}

// Stores the voice's own pause flag, then lets Held decide, so resuming one voice doesn't by
// itself override the other reasons to hold it.
void MixerAudioBackend::SetVoicePaused(VoiceId id, bool paused) {
    int channel = -1;
    bool held = false;
    {
        std::lock_guard lock(mutex_);
        auto it = voices_.find(id);
        if (it == voices_.end()) {
            return;
        }
        it->second.paused = paused;
        channel = it->second.channel;
        held = Held(it->second);
    }
    ApplyHold(channel, held);
}

// Like the setters below, ignores an id that is unknown or already stopped. The lock keeps a
// change from falling in the middle of a render.
void MixerAudioBackend::SetVoiceVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) {
        it->second.volume = volume;
        ApplyGains(it->second);
    }
}

void MixerAudioBackend::SetVoicePitch(VoiceId id, float pitch) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) {
        it->second.playback->SetPitch(pitch);
    }
}

void MixerAudioBackend::SetVoiceLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) {
        it->second.playback->SetLoop(loop);
    }
}

void MixerAudioBackend::SetVoicePosition(VoiceId id, const Vector3& position, float spatialBlend) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) {
        it->second.position = position;
        it->second.spatialBlend = spatialBlend;
        ApplyGains(it->second);
    }
}

// Recomputes gains only for voices with some spatial blend; the rest keep theirs.
void MixerAudioBackend::SetListener(const Vector3& position, const Quaternion& rotation) {
    std::lock_guard lock(mutex_);
    listenerPosition_ = position;
    listenerRotation_ = rotation;
    for (auto& [id, voice] : voices_) {
        if (voice.spatialBlend > 0) {
            ApplyGains(voice);
        }
    }
}

// The lock is released before ReapplyHolds, which takes the same mutex itself.
void MixerAudioBackend::Suspend(bool suspended) {
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    ReapplyHolds();
}

bool MixerAudioBackend::suspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void MixerAudioBackend::PauseAll(bool paused) {
    {
        std::lock_guard lock(mutex_);
        globalPause_ = paused;
    }
    ReapplyHolds();
}

// Collects each channel and its state under the lock, then pauses or resumes from that list once
// it is released.
void MixerAudioBackend::ReapplyHolds() {
    std::vector<std::pair<int, bool>> holds;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, voice] : voices_) {
            holds.emplace_back(voice.channel, Held(voice));
        }
    }
    for (auto [channel, held] : holds) {
        ApplyHold(channel, held);
    }
}

// Counts voices that have been started and not yet removed by StopVoice.
size_t MixerAudioBackend::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

} // namespace cd
