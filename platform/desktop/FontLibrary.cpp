#include "platform/desktop/FontLibrary.h"

#include <fstream>
#include <imgui.h>
#include <iterator>

#include "platform/runtime/Log.h"

namespace cd {
namespace {

// Latin with its accents, dashes and quotes, arrows and the usual geometric symbols; headline
// sizes, which take most of the atlas, bake Latin only.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2199, 0x25A0, 0x25CF, 0};
const ImWchar kHeadlineRanges[] = {0x0020, 0x00FF, 0};
constexpr float kHeadlineSize = 60;

// Ratios of about 1.35 keep a scaled-down label within a quarter of its baked size.
const std::vector<float> kRegularSizes = {14, 19, 26, 35, 48, 64};
const std::vector<float> kBoldSizes = {19, 26, 35, 48, 64, 88, 120};

bool ReadFile(const std::filesystem::path& file, std::vector<char>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

} // namespace

void FontLibrary::Load(ImFontAtlas& atlas, const std::filesystem::path& folder) {
    bool regular =
        LoadFace(atlas, folder / "DejaVuSans.ttf", kRegularSizes, regular_, regularData_);
    bool bold = LoadFace(atlas, folder / "DejaVuSans-Bold.ttf", kBoldSizes, bold_, boldData_);
    if (!regular && !bold) {
        Log::Warning("The DejaVu fonts were not found in " + folder.string() +
                     "; labels use the built-in font");
        ImFont* builtIn = atlas.AddFontDefault();
        regular_.push_back({13, builtIn});
        fallback_ = true;
    }
    if (regular_.empty()) {
        regular_ = bold_;
    }
    if (bold_.empty()) {
        bold_ = regular_;
    }
}

bool FontLibrary::LoadFace(ImFontAtlas& atlas, const std::filesystem::path& file,
                           const std::vector<float>& sizes, std::vector<Baked>& out,
                           std::vector<char>& data) {
    if (!ReadFile(file, data)) {
        return false;
    }
    for (float size : sizes) {
        ImFontConfig config;
        // The atlas reads the face from our buffer, which lives as long as the library.
        config.FontDataOwnedByAtlas = false;
        // Labels are drawn at whole pixels, so oversampling would only grow the atlas and the
        // time to bake it.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        const ImWchar* ranges = size >= kHeadlineSize ? kHeadlineRanges : kGlyphRanges;
        ImFont* font = atlas.AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), size,
                                                  &config, ranges);
        if (font) {
            out.push_back({size, font});
        }
    }
    return !out.empty();
}

void FontLibrary::ReleaseFaces() {
    std::vector<char>().swap(regularData_);
    std::vector<char>().swap(boldData_);
}

const FontLibrary::Baked* FontLibrary::Nearest(const std::vector<Baked>& ladder, float pixelSize) {
    for (const Baked& baked : ladder) {
        if (baked.size >= pixelSize - 0.5f) {
            return &baked;
        }
    }
    return ladder.empty() ? nullptr : &ladder.back();
}

ImFont* FontLibrary::Pick(float pixelSize, bool bold) const {
    const Baked* baked = Nearest(bold ? bold_ : regular_, pixelSize);
    return baked ? baked->font : nullptr;
}

} // namespace cd
