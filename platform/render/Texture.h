#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace cd {

// A rectangle of texels: x, y the lower-left texel, width and height in texels.
struct TextureRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TextureRegion&) const = default;
    // The smallest region holding both (an empty one adds nothing).
    TextureRegion Union(const TextureRegion& other) const;
    // The part of the region inside a picture of the given size.
    TextureRegion ClippedTo(int pictureWidth, int pictureHeight) const;
};

// A picture in RGBA, 8 bits a channel, rows from the bottom up (pixel 0, 0 is the lower-left
// corner, as screen positions are). Loaded by name from assets/textures/<name>.png (or .jpg),
// decoded from downloaded bytes, or made in code. A missing or unreadable file gives a
// magenta placeholder and a warning, so a scene still loads and the hole is easy to spot.
//
// Pixel changes become visible to the renderer with Apply(), which bumps version(). Code that
// changed only part of the picture says which with Apply(region), so the renderer can upload
// just that part: the texture keeps the union of the regions changed since the last time a
// consumer took them (ChangedSince, then ChangesTaken).
class Texture : public Asset {
public:
    static constexpr const char* kKind = "textures";
    static std::shared_ptr<Texture> LoadAsset(const std::filesystem::path& root,
                                              const std::string& name, std::string& error);

    static std::shared_ptr<Texture> Create(int width, int height, Color fill = Color::white());
    // PNG or JPEG bytes; null with `error` set when they cannot be decoded.
    static std::shared_ptr<Texture> Decode(std::span<const uint8_t> bytes, std::string& error);
    static std::shared_ptr<Texture> Placeholder();

    // Replaces size and pixels with decoded PNG or JPEG bytes; false (unchanged) on failure.
    bool LoadImage(std::span<const uint8_t> bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool isPlaceholder() const { return placeholder_; }
    uint32_t version() const { return version_; }

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // Direct access for code that changes many texels at once (painting); Apply() after.
    uint8_t* mutablePixels() { return pixels_.data(); }
    // Everything may have changed.
    void Apply();
    // Only texels inside `changed` have changed (it is clipped to the picture).
    void Apply(const TextureRegion& changed);

    // What changed after `version`: nothing when it is the current version, the pending region
    // when it is the version the pending changes started from, the whole picture otherwise (a
    // consumer that missed an earlier change, or one that never saw the picture).
    TextureRegion ChangedSince(uint32_t version) const;
    // A consumer is up to date with the current version: later changes start a new region.
    void ChangesTaken();
    TextureRegion Whole() const { return {0, 0, width_, height_}; }
    // A number no other texture of this run has, for caches keyed on a texture's identity.
    uint64_t serial() const { return serial_; }

    // The asset name for a loaded texture; a texture made in code can be given one.
    const std::string& name() const { return name_.empty() ? assetName() : name_; }
    void set_name(std::string name) { name_ = std::move(name); }

private:
    static std::shared_ptr<Texture> PlaceholderFor(const std::string& name, const std::string& why);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    bool placeholder_ = false;
    uint32_t version_ = 1;
    // Changes after `changedFrom_` lie inside `changed_`.
    uint32_t changedFrom_ = 1;
    TextureRegion changed_;
    uint64_t serial_ = NextSerial();
    std::string name_;

    static uint64_t NextSerial();
};

} // namespace cd
