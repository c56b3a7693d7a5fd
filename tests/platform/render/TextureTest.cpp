/*
 * Checks how textures are decoded, what replaces a missing picture, and how changed regions are
 * tracked for whoever uploads them. Test pictures are encoded to PNG in memory, so no image files
 * are needed. Change tracking works as a loop: a change raises the version and widens a pending
 * region, a consumer asks what changed since the version it saw, then marks the changes as taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/runtime/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace cd::test {
namespace {

// Expects w * h * 4 bytes, with rows packed without padding. The encoder takes a plain function
// pointer, so the lambda can't capture; the output vector travels through the context argument,
// and each chunk is appended to it.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgbaTopRowFirst) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, rgbaTopRowFirst.data(), w * 4);
    return out;
}

TEST(Texture, DecodedPicturesRunBottomUp) {
    // Top row red, green; bottom row blue, white.
    std::vector<uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                   0,   0, 255, 255, 255, 255, 255, 128};
    std::string error;
    auto texture = Texture::Decode(EncodePng(2, 2, pixels), error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width(), 2);
    // Row 0 is the bottom row, so (0, 0) is blue although red comes first in the data.
    EXPECT_EQ(texture->GetPixel(0, 0), Color::blue());
    EXPECT_EQ(texture->GetPixel(1, 0), Color::FromBytes(255, 255, 255, 128));
    EXPECT_EQ(texture->GetPixel(0, 1), Color::red());
    // Three bytes are no picture: decoding returns null and fills in the error text instead of
    // throwing.
    EXPECT_EQ(Texture::Decode(std::vector<uint8_t>{1, 2, 3}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Texture, AMissingPictureLoadsAsAMagentaPlaceholderWithAWarning) {
    // Created before the load so that it is listening when the warning is logged.
    LogRecorder log;
    std::string error;
    auto texture = Texture::LoadAsset(std::filesystem::temp_directory_path() / "cd-no-assets",
                                      "Sticker9", error);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isPlaceholder());
    EXPECT_EQ(texture->GetPixel(3, 3), Color(1, 0, 1, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Texture \"Sticker9\""));
}

// A consumer (the renderer's upload) takes what changed since the version it last saw.
TEST(Texture, ChangedRegionsGatherUntilAConsumerTakesThem) {
    struct Case {
        const char* what;
        std::vector<std::optional<TextureRegion>> changes; // nullopt: Apply() of everything
        TextureRegion expected;
    };
    const TextureRegion whole{0, 0, 64, 32};
    // Regions are x, y, width, height in a 64 by 32 texture. In the union case the stamps span x
    // 10 to 34 and y 2 to 15, giving {10, 2, 24, 13}. In the two-corner case the clipped pieces
    // touch opposite corners, so their bounding box is the whole picture.
    const Case cases[] = {
        {"one stamp", {TextureRegion{10, 4, 5, 6}}, {10, 4, 5, 6}},
        {"the union of several",
         {TextureRegion{10, 10, 5, 5}, TextureRegion{30, 2, 4, 4}},
         {10, 2, 24, 13}},
        {"clipped at the borders",
         {TextureRegion{60, 28, 10, 10}, TextureRegion{-3, -2, 5, 4}},
         {0, 0, 64, 32}},
        {"clipped at one border", {TextureRegion{60, 28, 10, 10}}, {60, 28, 4, 4}},
        {"wholly outside: nothing", {TextureRegion{70, 0, 4, 4}}, {}},
        {"empty: nothing", {TextureRegion{5, 5, 0, 3}}, {}},
        {"then everything", {TextureRegion{1, 1, 2, 2}, std::nullopt}, whole},
        {"everything, then a stamp", {std::nullopt, TextureRegion{1, 1, 2, 2}}, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto texture = Texture::Create(64, 32);
        EXPECT_EQ(texture->ChangedSince(0), whole) << "a consumer that never saw it";
        // Takes the initial whole-picture change, which would otherwise swallow every smaller
        // region in the case.
        texture->ChangesTaken();
        uint32_t seen = texture->version();
        for (const auto& change : c.changes) {
            change ? texture->Apply(*change) : texture->Apply();
        }
        EXPECT_EQ(texture->ChangedSince(seen), c.expected);
        // The version moves only when some pixels were really affected, so a consumer can compare
        // versions to see whether there is anything to upload.
        EXPECT_EQ(texture->version() != seen, !c.expected.empty());
        texture->ChangesTaken();
        seen = texture->version();
        EXPECT_TRUE(texture->ChangedSince(seen).empty()) << "reset once taken";
        // A single pixel shows that the old region is gone: if it were still pending, the result
        // would be their union.
        texture->Apply(TextureRegion{2, 3, 1, 1});
        EXPECT_EQ(texture->ChangedSince(seen), (TextureRegion{2, 3, 1, 1}))
            << "a new region after the reset";
    }
}

// The first region was dropped when another consumer took it. Reporting only {5, 5, 2, 2} to one
// still at the old version would leave the pixels at (1, 1) stale, so it gets everything.
TEST(Texture, AConsumerBehindTheTakenChangesGetsTheWholePicture) {
    auto texture = Texture::Create(16, 16);
    const uint32_t old = texture->version();
    texture->Apply(TextureRegion{1, 1, 2, 2});
    texture->ChangesTaken(); // a first consumer is up to date
    texture->Apply(TextureRegion{5, 5, 2, 2});
    EXPECT_EQ(texture->ChangedSince(old), texture->Whole());
}

} // namespace
} // namespace cd::test
