/*
 * Turns the mouse into a stamping tool on a model and reads a colour picker at fixed screen
 * rectangles. Each Update sizes and tints the projector, turns the brush object towards the
 * pointer, stamps or restores along that pose, and only then reads the picker, so a colour picked
 * in one frame is first painted with in the next. The hue from the strip and the position in the
 * square are kept apart and combined into SetColor.
 */
#include "garage/BrushPaint.h"

#include "platform/decals/DecalPainter.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

// The stamp's footprint is the preview's size times this.
constexpr float kDecalPerProjectorSize = 3.3f;

// Half open: the lower bounds count, the upper ones do not. For a square spanning 20 to 120, x =
// 20 is inside and x = 120 is outside.
bool Inside(const Rect& r, float x, float y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

} // namespace

void BrushPaint::Reflect(Reflector<BrushPaint>& r) {
    r.Field("brush", &BrushPaint::brush)
        .Field("Brush", &BrushPaint::Brush)
        .Field("Obj", &BrushPaint::Obj)
        .Field("BrushSize", &BrushPaint::BrushSize)
        .Field("SetColor", &BrushPaint::SetColor)
        .Field("SetupColor", &BrushPaint::SetupColor)
        .Field("RR", &BrushPaint::RR)
        .Field("HH", &BrushPaint::HH)
        .Field("Alpha", &BrushPaint::Alpha)
        .Field("BrushInt", &BrushPaint::BrushInt)
        .Field("everyFrame", &BrushPaint::everyFrame)
        .Field("Erase", &BrushPaint::Erase)
        .Field("RandomRotation", &BrushPaint::RandomRotation)
        .Field("proj", &BrushPaint::proj);
}

// Null when BrushInt is out of range, as with an empty list, or when its slot holds no texture.
// The pointer is borrowed from brush and must not outlive that entry.
const Texture* BrushPaint::Stamp() const {
    if (BrushInt < 0 || BrushInt >= static_cast<int>(brush.size()) || !brush[BrushInt]) {
        return nullptr;
    }
    return brush[BrushInt].get();
}

void BrushPaint::Start() {
    MeshRenderer* target = Obj ? Obj->GetComponent<MeshRenderer>() : nullptr;
    if (paintedTexture && target) {
        target->material()->set_mainTexture(paintedTexture);
        paintedTexture->set_name("Worked");
    }
    posPalette = Rect{20, 20, 100, 100};
    // x becomes 20 + 100 + 12 = 132. PickColour mirrors the pointer with the square's y and height
    // alone, so the strip has to keep the same y and height.
    RightPickPalette = Rect{posPalette.x + posPalette.width + 12, 20, 20, 100};
    proj = Brush ? Brush->GetComponent<Projector>() : nullptr;
    if (!target || !Stamp() || !Brush) {
        Log::Error("BrushPaint: needs a model with a renderer (Obj), a brush object and a stamp");
        return;
    }
    // Preview has not run yet, so this is the projector's own size, not one derived from
    // BrushSize. Without a projector, BrushSize 1 gives 0.2 and a stamp of 0.2 * 3.3 = 0.66.
    float size = proj ? proj->orthographicSize : BrushSize / 5;
    DecalOptions invisible;
    invisible.size = size * kDecalPerProjectorSize;
    invisible.normalizedAlpha = 0;
    DecalPainter::CreateStamp(*target, Brush->transform().position(), Brush->transform().rotation(),
                              *Stamp(), invisible);
}

void BrushPaint::Update() {
    Preview();
    Aim();
    PaintUnderPointer();
    PickColour();
    Toggles();
}

void BrushPaint::Preview() {
    if (!proj) {
        return;
    }
    if (proj->material) {
        if (Stamp()) {
            proj->material->set_mainTexture(brush[BrushInt]);
        }
        proj->material->set_color(SetColor);
    }
    // PaintUnderPointer reads this size back, which keeps the stamp in step with the preview.
    proj->orthographicSize = BrushSize / 5;
}

void BrushPaint::Aim() {
    Camera* camera = GetComponent<Camera>();
    if (!Brush || !camera) {
        return;
    }
    Vector3 pointer = Input::mousePosition();
    Vector3 aim = camera->ScreenToWorldPoint({pointer.x, pointer.y, camera->nearClipPlane});
    // The position has to be set first, because LookAt turns the brush from where it stands.
    Brush->transform().set_position(transform().position());
    Brush->transform().LookAt(aim);
}

void BrushPaint::PaintUnderPointer() {
    // With everyFrame a held button stamps on each Update; without it only the frame of the press
    // does.
    bool paint = (Input::GetMouseButton(0) && everyFrame) || Input::GetMouseButtonDown(0);
    MeshRenderer* target = Obj ? Obj->GetComponent<MeshRenderer>() : nullptr;
    if (!paint || !target || !Brush || !Stamp()) {
        return;
    }
    DecalOptions options;
    options.size = (proj ? proj->orthographicSize : BrushSize / 5) * kDecalPerProjectorSize;
    const Transform& pose = Brush->transform();
    if (Erase) {
        // Erasing takes its strength from Alpha directly, while painting gets it through
        // SetColor.a.
        options.normalizedAlpha = Alpha;
        DecalPainter::RestoreStamp(*target, pose.position(), pose.rotation(), *Stamp(), options);
        return;
    }
    options.color = SetColor;
    if (RandomRotation) {
        // Whole degrees from 0 to 179, in the same sequence for each new component because the
        // seed is fixed.
        options.angleDegrees = static_cast<float>(random_() % 180);
    }
    DecalPainter::CreateStamp(*target, pose.position(), pose.rotation(), *Stamp(), options);
}

Color BrushPaint::HueAt(float v) const {
    const Rect& strip = RightPickPalette;
    float top = strip.y + strip.height;
    // Each band moves one channel while the other two stay at 0 or 1. With the strip at 20 to 120
    // the bounds are 20, 20, 40, 60, 80 and 100, so v = 50 is halfway through band 2 and gives {0,
    // 1, 0.5}.
    float band[6] = {strip.y, top / 6, 2 * top / 6, 3 * top / 6, 4 * top / 6, 5 * top / 6};
    auto t = [&](int i) {
        float upper = i == 5 ? top : band[i + 1];
        // A band without width yields 0 instead of dividing by zero.
        return upper > band[i] ? (v - band[i]) / (upper - band[i]) : 0.0f;
    };
    if (v < band[1]) {
        return {1, t(0), 0, 1};
    }
    if (v < band[2]) {
        return {1 - t(1), 1, 0, 1};
    }
    if (v < band[3]) {
        return {0, 1, t(2), 1};
    }
    if (v < band[4]) {
        return {0, 1 - t(3), 1, 1};
    }
    if (v < band[5]) {
        return {t(4), 0, 1, 1};
    }
    return {1, 0, 1 - t(5), 1};
}

void BrushPaint::PickColour() {
    if (!Input::GetMouseButton(0)) {
        return;
    }
    Vector3 pointer = Input::mousePosition();
    float x = pointer.x;
    // Makes a height that grows upwards within the rectangle's own range. On a screen 720 high,
    // pointer y 650 is 70 below the top, so v = 140 - 70 = 70 and HH becomes 0.5.
    float v = 2 * posPalette.y + posPalette.height - (Screen::height() - pointer.y);
    if (Inside(RightPickPalette, x, v)) {
        SetupColor = HueAt(v);
    }
    if (Inside(posPalette, x, v)) {
        float xMin = posPalette.x, xMax = posPalette.x + posPalette.width;
        float yMin = posPalette.y, yMax = posPalette.y + posPalette.height;
        RR = (xMax - x) / (xMax - xMin);
        HH = (v - yMin) / (yMax - yMin);
    }
    // Runs while the button is held even off both pickers, so a changed Alpha still reaches
    // SetColor. ShadeAt returns alpha 1, so Alpha must be written after it.
    SetColor = ShadeAt(SetupColor, RR, HH);
    SetColor.a = Alpha;
}

Color BrushPaint::ShadeAt(const Color& hue, float rr, float hh) {
    float k = Mathf::Clamp01(rr);
    return {Mathf::Lerp(hue.r - (1 - hh), hh, k), Mathf::Lerp(hue.g - (1 - hh), hh, k),
            Mathf::Lerp(hue.b - (1 - hh), hh, k), 1};
}

void BrushPaint::Toggles() {
    if (Input::GetKeyDown("e")) {
        Erase = !Erase;
    }
    if (Input::GetKeyDown("f")) {
        everyFrame = !everyFrame;
    }
    if (Input::GetKeyDown("r")) {
        RandomRotation = !RandomRotation;
    }
}

CD_REGISTER(BrushPaint)

} // namespace cd
