/*
 * Feeds Picture::Decode one good PNG and a row of broken, oversized or foreign inputs. A good
 * input must give a texture of the encoded size; a bad one must give null and an error containing
 * the expected words. The inputs come from the PNG helpers in WebTestSupport, or are written out
 * by hand.
 */
#include "platform/web/Picture.h"

#include <gtest/gtest.h>

#include "tests/platform/web/WebTestSupport.h"

namespace cd {
namespace {

// A view, not a copy: the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Picture, OnlyWholePicturesOfASaneSizeDecode) {
    std::string good = test::PngBytes(20, 10);
    // A chunk whose stated length runs far past the file's end.
    std::string hugeChunk =
        test::PngHeaderClaiming(16, 16) + std::string("\x7f\xff\xff\xf0IDAT", 8);
    // The 4097x1 header is one pixel too wide yet claims few pixels in all, so it passes only if
    // the limit holds for each side and not just for the area.
    struct Case {
        const char* name;
        std::string bytes;
        const char* error; // null: decodes
    } cases[] = {
        {"a small PNG", good, nullptr},
        {"cut short", good.substr(0, good.size() / 2), "cut short or corrupt"},
        {"a chunk claiming 2 GB", hugeChunk, "cut short or corrupt"},
        {"a header claiming 60000x60000", test::PngHeaderClaiming(60000, 60000),
         "a size over 4096x4096"},
        {"a header claiming 4097x1", test::PngHeaderClaiming(4097, 1), "a size over 4096x4096"},
        {"HTML", "<html><body>404</body></html>", "not a PNG or JPEG"},
        {"a JPEG start and nothing else", "\xff\xd8\xff", "not a PNG or JPEG"},
        {"nothing", "", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto texture = Picture::Decode(Bytes(c.bytes), error);
        if (!c.error) {
            ASSERT_NE(texture, nullptr) << error;
            EXPECT_EQ(texture->width(), 20);
            EXPECT_EQ(texture->height(), 10);
        } else {
            EXPECT_EQ(texture, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace cd
