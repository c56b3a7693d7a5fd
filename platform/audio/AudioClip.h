#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/Assets.h"

namespace cd {

enum class SampleFormat { Integer, Float };

// A sound, loaded by name from assets/sounds/<name>.wav. Only the WAV header is read for its
// length; the PCM data is kept as it is in the file for the desktop mixer. Sounds made in code
// (silent stand-ins of a given length, generated tones) are registered with
// AssetDatabase::Add.
class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "sounds";
    static std::shared_ptr<AudioClip> LoadAsset(const std::filesystem::path& root,
                                                const std::string& name, std::string& error);
    // A RIFF/WAVE file's bytes: PCM of 8 to 32 bits or 32-bit float, any channel count.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string& error);
    // Silence of the given length, with no PCM kept.
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds,
                                             int channels = 1, int frequency = 44100);

    std::string name;

    // Seconds at normal pitch.
    float length() const;
    int64_t samples() const { return samples_; } // per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int bitsPerSample() const { return bitsPerSample_; }
    SampleFormat format() const { return format_; }
    // Interleaved frames, little-endian, as in the file; empty for clips made in code.
    const std::vector<uint8_t>& pcm() const { return pcm_; }

private:
    int64_t samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    int bitsPerSample_ = 16;
    SampleFormat format_ = SampleFormat::Integer;
    std::vector<uint8_t> pcm_;
};

} // namespace cd
