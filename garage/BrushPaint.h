#pragma once

#include <memory>
#include <random>
#include <vector>

#include "platform/render/Projector.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Rect.h"

namespace cd {

// Free-hand painting from a camera: a brush preview follows the pointer, a press paints the
// brush in the picked colour onto the target model (or erases back to its own texture), and a
// shade square and a hue strip at the top left of the screen pick the colour.
class BrushPaint : public Component {
    CD_COMPONENT(BrushPaint, Component)
public:
    // A texture another scene hands over to be painted on further.
    static inline std::shared_ptr<Texture> paintedTexture;

    std::vector<std::shared_ptr<Texture>> brush;
    Ref<GameObject> Brush;
    Ref<GameObject> Obj;
    float BrushSize = 1;
    Color SetColor{1, 0, 0, 1};
    Color SetupColor{1, 0, 0, 1};
    float RR = 1;
    float HH = 1;
    float Alpha = 1;
    int BrushInt = 0;
    bool everyFrame = true;
    bool Erase = false;
    bool RandomRotation = false;
    Rect posPalette{20, 20, 100, 100};
    Rect RightPickPalette{132, 20, 20, 100};
    Ref<Projector> proj;

    static void Reflect(Reflector<BrushPaint>& r);
    void Start() override;
    void Update() override;

    // The hue strip's colour at mirrored height v (see PickColour).
    Color HueAt(float v) const;
    // The paint colour (alpha 1) picked at RR, HH in the shade square for a hue.
    static Color ShadeAt(const Color& hue, float rr, float hh);

private:
    const Texture* Stamp() const;
    void Preview();
    void Aim();
    void PaintUnderPointer();
    void PickColour();
    void Toggles();

    std::minstd_rand random_{12345};
};

} // namespace cd
