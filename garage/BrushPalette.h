#pragma once

#include <memory>

#include "garage/BrushPaint.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RawImage.h"

namespace cd {

// The painting scene's shade square, drawn in the hue picked on the strip (the square that
// BrushPaint reads shows the colours a press there gives), and a swatch of the paint colour.
class BrushPalette : public Component {
    CD_COMPONENT(BrushPalette, Component)
public:
    Ref<BrushPaint> painter;
    Ref<RawImage> shade;
    Ref<Graphic> swatch;
    int size = 100;

    static void Reflect(Reflector<BrushPalette>& r);
    void Update() override;

    // The square's picture for a hue: left to right RR from 1 to 0, bottom to top HH from 0 to 1.
    static std::shared_ptr<Texture> DrawShade(const Color& hue, int size);

private:
    Color drawnHue_{-1, -1, -1, -1};
};

} // namespace cd
