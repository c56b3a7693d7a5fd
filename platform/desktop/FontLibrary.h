#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace cd {

// The game's font, DejaVu Sans regular and bold, baked into ImGui's atlas at a ladder of pixel
// sizes. A label picks the nearest baked size at or above its own and is scaled down to it,
// which stays sharp; only sizes beyond the largest are scaled up. Without the font files the
// built-in font stands in for every size.
class FontLibrary {
public:
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

    // Adds the fonts to the atlas; call before the atlas texture is built.
    void Load(ImFontAtlas& atlas, const std::filesystem::path& folder = kFontFolder);

    // Frees the font files once the atlas is baked and its input cleared: the baked glyphs are
    // all that drawing needs.
    void ReleaseFaces();

    ImFont* Pick(float pixelSize, bool bold) const;
    bool UsingFallback() const { return fallback_; }

    struct Baked {
        float size = 0;
        ImFont* font = nullptr;
    };
    // The smallest baked size at or above `pixelSize`, else the largest; null when empty.
    static const Baked* Nearest(const std::vector<Baked>& ladder, float pixelSize);

private:
    bool LoadFace(ImFontAtlas& atlas, const std::filesystem::path& file,
                  const std::vector<float>& sizes, std::vector<Baked>& out,
                  std::vector<char>& data);

    std::vector<Baked> regular_;
    std::vector<Baked> bold_;
    std::vector<char> regularData_;
    std::vector<char> boldData_;
    bool fallback_ = false;
};

} // namespace cd
