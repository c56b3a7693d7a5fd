#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(texture->GetPixel(0, 0), Color::blue());
    EXPECT_EQ(texture->GetPixel(1, 0), Color::FromBytes(255, 255, 255, 128));
    EXPECT_EQ(texture->GetPixel(0, 1), Color::red());
    EXPECT_EQ(Texture::Decode(std::vector<uint8_t>{1, 2, 3}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Texture, AMissingPictureLoadsAsAMagentaPlaceholderWithAWarning) {
    LogRecorder log;
    std::string error;
    auto texture = Texture::LoadAsset(std::filesystem::temp_directory_path() / "cd-no-assets",
                                      "Sticker9", error);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isPlaceholder());
    EXPECT_EQ(texture->GetPixel(3, 3), Color(1, 0, 1, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Texture \"Sticker9\""));
}

} // namespace
} // namespace cd::test
