/*
 * Builds WAV files in memory, byte by byte, and checks the length AudioClip works out or the
 * reason it gives for refusing them. The Wav helper collects chunks and then wraps them in a RIFF
 * header, Pcm puts together the usual format and data pair, and the parameter list holds one file
 * per case. Sample values do not matter here: the lengths follow from the header fields and the
 * number of data bytes present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/audio/AudioClip.h"

namespace cd::test {
namespace {

struct Wav {
    std::vector<uint8_t> bytes;

    // Copies exactly four characters, so the tag must have at least that many; "fmt " needs its
    // trailing space.
    void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's
            // own order.
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Chunk(const char* tag, const std::vector<uint8_t>& body) {
        Tag(tag);
        U32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        // RIFF chunks start at even offsets. The padding byte is not counted in the size field, so
        // a reader has to skip it by itself.
        if (body.size() % 2) {
            bytes.push_back(0);
        }
    }
    static std::vector<uint8_t> Format(uint16_t format, int channels, int rate, int bits,
                                       bool extensible = false) {
        Wav f;
        // 0xFFFE marks the extensible layout. The real format code then moves to the first two
        // bytes of the 16-byte sub-format, further down.
        f.U16(extensible ? 0xFFFE : format);
        f.U16(static_cast<uint16_t>(channels));
        f.U32(rate);
        f.U32(rate * channels * bits / 8);
        f.U16(static_cast<uint16_t>(channels * bits / 8));
        f.U16(static_cast<uint16_t>(bits));
        if (extensible) {
            // Size of the extension: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format
            // make 22.
            f.U16(22);
            f.U16(static_cast<uint16_t>(bits));
            f.U32(0);
            f.U16(format);
            // Fills the sub-format up to 16 bytes with zeros after the 2-byte code.
            f.bytes.resize(f.bytes.size() + 14);
        }
        return f.bytes;
    }
    // RIFF header around the chunks already added.
    std::vector<uint8_t> File() const {
        Wav out;
        out.Tag("RIFF");
        // The RIFF size leaves out its own 8-byte header but counts the four letters of "WAVE",
        // hence the 4.
        out.U32(static_cast<uint32_t>(bytes.size() + 4));
        out.Tag("WAVE");
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        return out.bytes;
    }
};

// The bytes come from a function, so a case's file is built when its test runs. expectedError is
// only looked at when the length is negative.
struct WavCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    float expectedLength; // < 0: refused
    const char* expectedError;
};

class WavFiles : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavFiles, LengthComesFromTheHeaderAndBadFilesAreRefused) {
    std::string error;
    auto clip = AudioClip::FromWav(GetParam().make(), error);
    if (GetParam().expectedLength < 0) {
        EXPECT_EQ(clip, nullptr);
        EXPECT_NE(error.find(GetParam().expectedError), std::string::npos) << error;
        return;
    }
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_NEAR(clip->length(), GetParam().expectedLength, 1e-6);
}

// With junkFirst, an unknown chunk of odd size comes before the format, so the parser must both
// skip it and step over its padding.
std::vector<uint8_t> Pcm(const std::vector<uint8_t>& format, size_t dataBytes,
                         bool junkFirst = false) {
    Wav w;
    if (junkFirst) {
        w.Chunk("LIST", std::vector<uint8_t>(3, 7)); // odd size: padded
    }
    w.Chunk("fmt ", format);
    w.Chunk("data", std::vector<uint8_t>(dataBytes, 0));
    return w.File();
}

// Length is data bytes over bytes per second. Stereo at 16 bits takes 4 bytes a frame, so 22050 *
// 4 bytes at 22050 Hz last 1 s; stereo at 24 bits takes 6.
INSTANTIATE_TEST_SUITE_P(
    AudioClip, WavFiles,
    ::testing::Values(
        WavCase{"Stereo16", [] { return Pcm(Wav::Format(1, 2, 22050, 16), 22050 * 4); }, 1.0f, ""},
        WavCase{"Mono8AfterAnOddChunk", [] { return Pcm(Wav::Format(1, 1, 8000, 8), 4000, true); },
                0.5f, ""},
        WavCase{"Float32", [] { return Pcm(Wav::Format(3, 1, 48000, 32), 48000 * 4 * 2); }, 2.0f,
                ""},
        WavCase{"Extensible24", [] { return Pcm(Wav::Format(1, 2, 44100, 24, true), 44100 * 6); },
                1.0f, ""},
        WavCase{"TruncatedDataKeepsWhatIsThere",
                [] {
                    // Mono 16-bit at 1000 Hz is 2000 bytes a second. With 1000 bytes cut off, 500
                    // samples remain, which is 0.5 s.
                    auto file = Pcm(Wav::Format(1, 1, 1000, 16), 1000 * 2);
                    file.resize(file.size() - 1000); // the size field still says 2000 bytes
                    return file;
                },
                0.5f, ""},
        WavCase{"NotRiff", [] { return std::vector<uint8_t>(64, 1); }, -1, "not a RIFF/WAVE"},
        WavCase{"Compressed", [] { return Pcm(Wav::Format(2, 1, 8000, 4), 100); }, -1,
                "not supported"},
        WavCase{"NoData",
                [] {
                    Wav w;
                    w.Chunk("fmt ", Wav::Format(1, 1, 8000, 16));
                    return w.File();
                },
                -1, "no data chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cd::test
