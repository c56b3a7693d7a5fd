/*
 * Mirrors the picker state of a BrushPaint on screen, redrawing the shade picture only when the
 * hue changes and recolouring the swatch on each Update. The picture is computed with
 * BrushPaint::ShadeAt, so display and pick follow one rule.
 */
#include "garage/BrushPalette.h"

namespace cd {

void BrushPalette::Reflect(Reflector<BrushPalette>& r) {
    r.Field("painter", &BrushPalette::painter)
        .Field("shade", &BrushPalette::shade)
        .Field("swatch", &BrushPalette::swatch)
        .Field("size", &BrushPalette::size);
}

std::shared_ptr<Texture> BrushPalette::DrawShade(const Color& hue, int size) {
    size = std::max(size, 1);
    auto picture = Texture::Create(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres: at size 100 the first column has rr 0.995 and the bottom row
            // hh 0.005.
            float rr = 1 - (x + 0.5f) / size, hh = (y + 0.5f) / size;
            Color c = BrushPaint::ShadeAt(hue, rr, hh);
            picture->SetPixel(x, y,
                              {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), 1});
        }
    }
    picture->set_name("PaletteShade");
    return picture;
}

void BrushPalette::Update() {
    if (!painter) {
        return;
    }
    // drawnHue_ starts at -1 in each channel, which no strip colour equals, so the first hue gets
    // drawn. Changing size alone does not redraw.
    if (shade && !(painter->SetupColor == drawnHue_)) {
        drawnHue_ = painter->SetupColor;
        shade->texture = DrawShade(drawnHue_, size);
    }
    if (swatch) {
        Color paint = painter->SetColor;
        // Alpha is fixed at 1, so a low paint Alpha does not fade the swatch.
        swatch->color = {Mathf::Clamp01(paint.r), Mathf::Clamp01(paint.g), Mathf::Clamp01(paint.b),
                         1};
    }
}

CD_REGISTER(BrushPalette)

} // namespace cd
