#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace cd {

class Texture;
struct TextureRegion;

// GPU copies of the game's textures, uploaded on first use and again when the picture's
// version changes (Texture::Apply). A change the texture says is partial (painting) sends only
// the changed rectangle. Copies of textures the game has let go are released.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The OpenGL name of the texture's copy; 0 for a null texture.
    unsigned Get(const std::shared_ptr<Texture>& texture);
    // A 1x1 white texture, for surfaces without a picture.
    unsigned White();
    // Drops the copies of textures nobody holds any more.
    void Sweep();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Texture> source;
        unsigned name = 0;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
    };
    static void Upload(const Texture& texture, unsigned name);
    static void UploadRegion(const Texture& texture, unsigned name, const TextureRegion& region);
    static void Refresh(Texture& texture, Entry& entry);

    std::unordered_map<const Texture*, Entry> entries_;
    unsigned white_ = 0;
};

} // namespace cd
