#include "platform/desktop/TextureCache.h"

#include "platform/desktop/GlHeaders.h"
#include "platform/render/Texture.h"

namespace cd {

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) {
        glDeleteTextures(1, &entry.name);
    }
    if (white_) {
        glDeleteTextures(1, &white_);
    }
}

unsigned TextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        return 0;
    }
    Entry& entry = entries_[texture.get()];
    if (entry.source.expired() || entry.source.lock() != texture) {
        // A new texture at the address of a released one: start afresh.
        entry.source = texture;
        entry.version = 0;
    }
    if (!entry.name) {
        glGenTextures(1, &entry.name);
    }
    if (entry.version != texture->version()) {
        Refresh(*texture, entry);
    }
    return entry.name;
}

void TextureCache::Refresh(Texture& texture, Entry& entry) {
    TextureRegion changed = texture.ChangedSince(entry.version);
    bool sameSize = entry.width == texture.width() && entry.height == texture.height();
    if (sameSize && !changed.empty() && changed != texture.Whole()) {
        UploadRegion(texture, entry.name, changed);
    } else {
        Upload(texture, entry.name);
    }
    texture.ChangesTaken();
    entry.version = texture.version();
    entry.width = texture.width();
    entry.height = texture.height();
}

// A stamp changes a few thousand texels of a large picture: sending only their rectangle keeps
// painting smooth where a whole upload a frame would not.
void TextureCache::UploadRegion(const Texture& texture, unsigned name,
                                const TextureRegion& region) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.width());
    const uint8_t* first =
        texture.pixels().data() + (static_cast<size_t>(region.y) * texture.width() + region.x) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.width, region.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void TextureCache::Upload(const Texture& texture, unsigned name) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows run from the bottom up in the texture as in OpenGL, so they go up unchanged.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Bilinear within the nearest mip level: half the texel reads of trilinear filtering, which
    // software renderers feel on every ground pixel, for a seam between levels few can see.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

unsigned TextureCache::White() {
    if (!white_) {
        const unsigned char pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

void TextureCache::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace cd
