/*
 * Builds clips from WAV bytes or as silence of a given length. LoadAsset reads the whole file and
 * hands it to FromWav, which walks the RIFF chunks, has ReadFormat check the format and copies the
 * whole frames of the data chunk. Failures return null with the reason in `error`, to which
 * LoadAsset adds the file's path. Both ways of making a clip leave a positive frequency, which
 * length() divides by.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace cd {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian, whatever the host's order. The caller makes sure four bytes exist at `at`. The
// top byte is widened first, since shifting it by 24 as a signed int could overflow.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    return b[at] == tag[0] && b[at + 1] == tag[1] && b[at + 2] == tag[2] && b[at + 3] == tag[3];
}

struct WavFormat {
    uint16_t format = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

std::optional<WavFormat> ReadFormat(std::span<const uint8_t> chunk, std::string& error) {
    // The fields read below end at byte 16; bytes 8 to 11 are skipped.
    if (chunk.size() < 16) {
        error = "the fmt chunk is too short";
        return std::nullopt;
    }
    WavFormat f{U16(chunk, 0), U16(chunk, 2), static_cast<int>(U32(chunk, 4)), U16(chunk, 12),
                U16(chunk, 14)};
    // The extensible header keeps the real format in the first two bytes of its sub-format.
    if (f.format == kFormatExtensible && chunk.size() >= 26) {
        f.format = U16(chunk, 24);
    }
    if (f.format != kFormatPcm && f.format != kFormatFloat) {
        error = "compressed WAV data (format " + std::to_string(f.format) + ") is not supported";
        return std::nullopt;
    }
    bool bitsOk = f.format == kFormatFloat
                      ? f.bits == 32
                      : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    // Requires the frame size to agree with the other fields: 2 channels of 16 bits must give 4.
    // As channels and bits are positive here, blockAlign is too, and FromWav can divide by it.
    if (f.channels <= 0 || f.frequency <= 0 || !bitsOk || f.blockAlign != f.channels * f.bits / 8) {
        error = "inconsistent WAV format (channels " + std::to_string(f.channels) + ", rate " +
                std::to_string(f.frequency) + ", bits " + std::to_string(f.bits) + ")";
        return std::nullopt;
    }
    return f;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    std::optional<WavFormat> format;
    std::span<const uint8_t> data;
    bool haveData = false;
    // Starts after the 12-byte RIFF header and needs 8 bytes for each chunk's tag and size; a
    // shorter tail is ignored. Chunks may come in any order, and those with other tags are stepped
    // over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        size_t size = U32(bytes, at + 4);
        size_t start = at + 8;
        // Writers that stream often leave a too-large size on the last chunk: take what is there.
        std::span<const uint8_t> chunk = bytes.subspan(start, std::min(size, bytes.size() - start));
        if (Tag(bytes, at, "fmt ")) {
            format = ReadFormat(chunk, error);
            if (!format) {
                return nullptr;
            }
        } else if (Tag(bytes, at, "data")) {
            data = chunk;
            haveData = true;
        }
        // A size of 5 moves on by 6. A size beyond the end of the file puts `at` past it, which
        // ends the loop.
        at = start + size + (size & 1); // chunks are padded to an even length
    }
    if (!format || !haveData) {
        error = format ? "no data chunk" : "no fmt chunk";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels_ = format->channels;
    clip->frequency_ = format->frequency;
    clip->bitsPerSample_ = format->bits;
    clip->format_ = format->format == kFormatFloat ? SampleFormat::Float : SampleFormat::Integer;
    // Counts whole frames only: 10 bytes with a blockAlign of 4 give 2 frames, and the copy below
    // takes 8 bytes.
    clip->samples_ = static_cast<int64_t>(data.size() / format->blockAlign);
    clip->pcm_.assign(data.begin(), data.begin() + clip->samples_ * format->blockAlign);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int channels,
                                             int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels_ = channels > 0 ? channels : 1;
    clip->frequency_ = frequency > 0 ? frequency : 44100;
    // Adding 0.5 rounds to the nearest sample: 0.5 s at 44100 Hz gives 22050. Zero or negative
    // lengths give an empty clip.
    clip->samples_ =
        lengthSeconds > 0 ? static_cast<int64_t>(lengthSeconds * clip->frequency_ + 0.5) : 0;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::filesystem::path& root,
                                                const std::string& name, std::string& error) {
    std::filesystem::path file = root / kKind / (name + ".wav");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no sound file " + file.string();
        return nullptr;
    }
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto clip = FromWav(bytes, error);
    if (!clip) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    clip->name = name;
    return clip;
}

float AudioClip::length() const {
    // Divides in double, as a float cannot hold large sample counts exactly.
    return static_cast<float>(static_cast<double>(samples_) / frequency_);
}

} // namespace cd
