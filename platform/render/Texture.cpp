/*
 * Keeps pictures in memory as four bytes per pixel, red, green, blue, alpha, and fills them from a
 * colour, encoded bytes or an asset file. An asset that is missing or cannot be decoded becomes a
 * logged placeholder rather than an error. Setting pixels changes only the bytes; Apply then
 * raises the version and widens the changed region. A reader passes the version it last saw to
 * ChangedSince, copies that region and calls ChangesTaken to start a new one.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/runtime/Log.h"

// The decoder is compiled here, once, and only for the formats the game ships and downloads.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace cd {
namespace {

constexpr int kPlaceholderSize = 8;

// Clamps before the cast, since converting an out-of-range float to a byte is undefined. The added
// half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Nothing comes back only when the file cannot be opened; an empty file gives an empty list, which
// then fails in the decoder.
std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

std::optional<Decoded> DecodeBytes(std::span<const uint8_t> bytes, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Decoders hand rows top first; ours run bottom up.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 makes the decoder deliver four channels whatever the file holds; `channels`
    // receives the file's own count and is not used.
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not a PNG or JPEG picture";
        return std::nullopt;
    }
    // Copies the pixels because the decoder's buffer must be freed with its own call. The cast
    // comes first so that the product is worked out in size_t, not int.
    Decoded out{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(data);
    return out;
}

} // namespace

// The smallest rectangle holding both, gaps included: {0, 0, 2, 2} and {6, 6, 2, 2} give {0, 0, 8,
// 8}. An empty region is passed over so that its corner cannot stretch the result.
TextureRegion TextureRegion::Union(const TextureRegion& other) const {
    if (other.empty()) {
        return *this;
    }
    if (empty()) {
        return other;
    }
    int x0 = std::min(x, other.x), y0 = std::min(y, other.y);
    int x1 = std::max(x + width, other.x + other.width);
    int y1 = std::max(y + height, other.y + other.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// On an 8 by 5 picture, {-2, 3, 5, 4} becomes {0, 3, 3, 2}; a region wholly outside comes back
// empty.
TextureRegion TextureRegion::ClippedTo(int pictureWidth, int pictureHeight) const {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, pictureWidth), y1 = std::min(y + height, pictureHeight);
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Atomic, so textures made on different threads get different numbers; 0 is never handed out
// first, as counting starts at 1.
uint64_t Texture::NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void Texture::Apply() {
    changed_ = Whole();
    ++version_;
}

// A change wholly outside the picture leaves the version alone, so readers have nothing to fetch.
// Otherwise the region joins those not yet taken.
void Texture::Apply(const TextureRegion& changed) {
    TextureRegion clipped = changed.ClippedTo(width_, height_);
    if (clipped.empty()) {
        return;
    }
    changed_ = changed_.Union(clipped);
    ++version_;
}

// With changes gathered from version 4 and the texture now at 6, a reader at 6 gets nothing and
// one at 4 gets the gathered region. One at 5 gets the whole picture, because the region does not
// tell which part came later.
TextureRegion Texture::ChangedSince(uint32_t version) const {
    if (version == version_) {
        return {};
    }
    if (version == changedFrom_) {
        return changed_;
    }
    return Whole();
}

// There is one starting point for all readers: after this, a reader still at an older version has
// to take the whole picture.
void Texture::ChangesTaken() {
    changedFrom_ = version_;
    changed_ = {};
}

// Negative sizes count as zero and give a texture with no pixels.
std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill) {
    auto texture = std::make_shared<Texture>();
    texture->width_ = std::max(width, 0);
    texture->height_ = std::max(height, 0);
    const uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    texture->pixels_.resize(static_cast<size_t>(texture->width_) * texture->height_ * 4);
    for (size_t i = 0; i < texture->pixels_.size(); ++i) {
        texture->pixels_[i] = rgba[i % 4];
    }
    return texture;
}

std::shared_ptr<Texture> Texture::Placeholder() {
    auto texture = Create(kPlaceholderSize, kPlaceholderSize, Color(1, 0, 1, 1));
    texture->placeholder_ = true;
    return texture;
}

std::shared_ptr<Texture> Texture::PlaceholderFor(const std::string& name, const std::string& why) {
    Log::Warning("Texture \"" + name + "\": " + why + "; drawing a magenta placeholder");
    return Placeholder();
}

std::shared_ptr<Texture> Texture::Decode(std::span<const uint8_t> bytes, std::string& error) {
    auto decoded = DecodeBytes(bytes, error);
    if (!decoded) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width_ = decoded->width;
    texture->height_ = decoded->height;
    texture->pixels_ = std::move(decoded->pixels);
    return texture;
}

// Decodes before touching any member, so a failure leaves the old picture in place.
bool Texture::LoadImage(std::span<const uint8_t> bytes) {
    std::string error;
    auto decoded = DecodeBytes(bytes, error);
    if (!decoded) {
        return false;
    }
    width_ = decoded->width;
    height_ = decoded->height;
    pixels_ = std::move(decoded->pixels);
    placeholder_ = false;
    Apply();
    return true;
}

std::shared_ptr<Texture> Texture::LoadAsset(const std::filesystem::path& root,
                                            const std::string& name, std::string& /*error*/) {
    std::filesystem::path folder = root / kKind;
    // The first file that opens decides: a broken .png gives the placeholder even if a good .jpg
    // lies beside it.
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        std::filesystem::path file = folder / (name + ext);
        auto bytes = ReadBytes(file);
        if (!bytes) {
            continue;
        }
        std::string why;
        if (auto texture = Decode(*bytes, why)) {
            return texture;
        }
        return PlaceholderFor(name, file.string() + " cannot be decoded (" + why + ")");
    }
    return PlaceholderFor(name, "no picture " + (folder / (name + ".png")).string());
}

// The empty check must come first, as clamping to an upper bound of -1 is undefined. In a picture
// 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
Color Texture::GetPixel(int x, int y) const {
    if (width_ <= 0 || height_ <= 0) {
        return Color::clear();
    }
    // Out-of-range coordinates clamp to the edge, as a sampler would.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Points outside are dropped, not clamped as in GetPixel, so drawing over the edge does not smear
// along it. The version stays the same until Apply.
void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

} // namespace cd
