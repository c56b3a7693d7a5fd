/*
 * Builds PNG data in memory, so the tests need no picture files. One helper encodes real pixels
 * through stb_image_write; the other writes just the signature and the IHDR chunk by hand, so a
 * huge size can be claimed in a few bytes.
 */
#include "tests/platform/web/WebTestSupport.h"

#include <stb/stb_image_write.h>

namespace cd::test {

std::string PngBytes(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends, so the output stays whole even if the encoder hands it over in several
            // pieces.
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::string PngHeaderClaiming(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // PNG stores its numbers with the highest byte first: 60000 becomes 00 00 EA 60.
    auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png += static_cast<char>((v >> shift) & 0xff);
        }
    };
    // The length of the IHDR data: 4 bytes of width, 4 of height and the 5 below.
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    // The length is given because the text holds zero bytes, where a plain literal would end
    // early.
    png += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA
    be32(0);                                       // the decoder reads the size before the CRC
    return png;
}

} // namespace cd::test
