#pragma once

struct ImFontAtlas;

namespace cd {

// The font atlas on the GPU in one channel, coverage in red, read as white with that alpha.
// The ImGui backend's own upload expands every texel to four bytes, which for our 2048x2048
// ladder of sizes costs 12 MB more video (on the software renderer, system) memory than the
// glyphs need.
class FontTexture {
public:
    FontTexture() = default;
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;
    ~FontTexture();

    // Builds the atlas if it is not built yet, uploads it and points the atlas at the texture.
    void Create(ImFontAtlas& atlas);
    void Destroy();
    unsigned id() const { return id_; }

private:
    unsigned id_ = 0;
};

} // namespace cd
