#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace cd {

class Texture;

// GPU copies of the game's textures, uploaded on first use and again when the picture's
// version changes (Texture::Apply). Copies of textures the game has let go are released.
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
    };
    static void Upload(const Texture& texture, unsigned name);

    std::unordered_map<const Texture*, Entry> entries_;
    unsigned white_ = 0;
};

} // namespace cd
