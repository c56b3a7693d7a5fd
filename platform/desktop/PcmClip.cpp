/*
 * Turns a clip's raw PCM bytes into floats, with integer samples scaled to the range -1 to 1.
 * `From` cuts the bytes into frames and hands each kept channel's sample to `ReadSample`, which
 * decodes it by width and format.
 */
#include "platform/desktop/PcmClip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace cd {
namespace {

float ReadSample(const uint8_t* p, int bits, SampleFormat format) {
    if (format == SampleFormat::Float && bits == 32) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
    case 8:
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f; // WAV's 8-bit samples are unsigned
    case 16:
        return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
    case 24: {
        // Shifted to the top of 32 bits, the sample's sign bit becomes the integer's own: bytes 00
        // 00 40 make 0x40000000, which divides to 0.5.
        int32_t v = (p[0] << 8) | (p[1] << 16) | (p[2] << 24);
        return static_cast<float>(v) / 2147483648.0f;
    }
    case 32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v) / 2147483648.0f;
    }
    default:
        return 0;
    }
}

} // namespace

PcmClip PcmClip::From(const AudioClip& clip) {
    PcmClip out;
    out.frequency = clip.frequency();
    int inChannels = std::max(1, clip.channels());
    out.channels = std::min(inChannels, 2);
    int bytes = clip.bitsPerSample() / 8;
    const std::vector<uint8_t>& pcm = clip.pcm();
    if (bytes <= 0 || pcm.empty()) {
        return out;
    }
    // The stride counts dropped channels too: six 16-bit channels step 12 bytes and are read at 0
    // and 2. An incomplete last frame is left out.
    size_t frameBytes = static_cast<size_t>(bytes) * inChannels;
    size_t frames = pcm.size() / frameBytes;
    out.samples.reserve(frames * out.channels);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = pcm.data() + f * frameBytes;
        for (int c = 0; c < out.channels; ++c) {
            out.samples.push_back(
                ReadSample(frame + c * bytes, clip.bitsPerSample(), clip.format()));
        }
    }
    return out;
}

} // namespace cd
