/*
 * Turns the widget tree into ImGui draw commands. Paint stores the draw list and screen size that
 * the drawing helpers use, records which settings choices are chosen, then walks the graphics in
 * draw order and hands each to the text, image or raw image painter. An image is first reduced to
 * a set of facts, from which WidgetLook picks its shape, radius and shadow. A push button's face
 * and its labels take their offsets from the same pose, so they rise and sink together. Widget
 * rectangles measure y upwards and ImGui measures it downwards, so corners go through TopLeft and
 * BottomRight on their way to the list.
 */
#include "platform/desktop/UiPainter.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <vector>

#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/TextureCache.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ChoiceMark.h"
#include "platform/ui/DisplayPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WidgetTree.h"

namespace cd {
namespace {

constexpr float kLip = 4;            // canvas units under a raised button face
// Half of one 8-bit alpha step is 0.5 / 255, about 0.00196, so what this cut skips would round to
// nothing or, at the very edge, to a single step.
constexpr float kInvisible = 0.002f; // alpha below which nothing is drawn

// alphaScale is applied before the clamp, so a product above 1 saturates to opaque instead of
// wrapping when packed into a byte.
ImU32 ToImColor(const Color& c, float alphaScale = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(Mathf::Clamp01(c.r), Mathf::Clamp01(c.g),
                                                 Mathf::Clamp01(c.b),
                                                 Mathf::Clamp01(c.a * alphaScale)));
}

Color Shade(const Color& c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// Moves each channel the given share of its remaining way to white, so channels within 0 to 1 stay
// there: 0.5 lightened by 0.18 becomes 0.59. Alpha is kept.
Color Lighten(const Color& c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

// How much lighter the top of a surface is than its bottom: light falls from above.
constexpr float kFaceSheen = 0.18f;
constexpr float kPanelSheen = 0.05f;
constexpr float kBarSheen = 0.25f;

ImTextureID TextureId(unsigned name) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name));
}

// Compares to within one pixel on each side, so that rounding in the layout does not make a
// stretched child differ from its parent.
bool SameRect(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1 &&
           std::fabs(a.width - b.width) < 1 && std::fabs(a.height - b.height) < 1;
}

// A null pointer gives false, since dynamic_cast of null is null. Other selectables, such as
// sliders, do not get the raised, sinking face.
bool IsPushButton(const Selectable* s) {
    return dynamic_cast<const Button*>(s) || dynamic_cast<const Toggle*>(s);
}

// The part of a Filled image that shows for a horizontal or vertical fill, and its uv range.
struct FillPart {
    Rect rect;
    ImVec2 uvMin{0, 0}, uvMax{1, 1}; // uv with v up, as the texture rows run
};

// Cuts the rectangle and the uv range by the same share, so the picture is cropped and not
// squeezed. With fillAmount 0.25 from the end, a rectangle at x 100 and 200 wide becomes x 250 and
// 50 wide, with u running from 0.75 to 1. The uv range depends only on the image's fill settings,
// which DrawSprite relies on.
FillPart LinearFill(const Image& image, const Rect& rect) {
    float amount = Mathf::Clamp01(image.fillAmount);
    FillPart part{rect};
    bool fromEnd = image.fillOrigin == 1;
    if (image.fillMethod == FillMethod::Horizontal) {
        part.rect.width = rect.width * amount;
        if (fromEnd) {
            part.rect.x = rect.x + rect.width - part.rect.width;
            part.uvMin.x = 1 - amount;
        } else {
            part.uvMax.x = amount;
        }
    } else {
        part.rect.height = rect.height * amount;
        if (fromEnd) {
            part.rect.y = rect.y + rect.height - part.rect.height;
            part.uvMin.y = 1 - amount;
        } else {
            part.uvMax.y = amount;
        }
    }
    return part;
}

// Shrinks one side and centres the result, so it stays inside the given rectangle: aspect 1 in 200
// by 100 gives 100 by 100, moved 50 to the right. An aspect or height of zero or less returns the
// rectangle as it is, which also avoids dividing by zero.
Rect FitAspect(const Rect& rect, float aspect) {
    if (aspect <= 0 || rect.height <= 0) {
        return rect;
    }
    Rect fitted = rect;
    if (rect.width / rect.height > aspect) {
        fitted.width = rect.height * aspect;
        fitted.x += (rect.width - fitted.width) * 0.5f;
    } else {
        fitted.height = rect.width / aspect;
        fitted.y += (rect.height - fitted.height) * 0.5f;
    }
    return fitted;
}

// Start angle (radians, screen y down) of a radial fill for its origin: 0 bottom, 1 left,
// 2 top, 3 right, as the 360-degree fill counts them.
float RadialStart(int origin) {
    // DrawRadialFill adds the sine to a y that runs down, so a quarter turn points at the bottom
    // and growing angles go clockwise on screen.
    const float quarter = Mathf::PI * 0.5f;
    switch (origin) {
    case 1:
        return Mathf::PI;
    case 2:
        return -quarter;
    case 3:
        return 0;
    default:
        return quarter;
    }
}

// The sweep at fillAmount 1; DrawRadialFill scales it by the amount and gives it its direction.
// Methods without a case of their own get the full circle.
float RadialSpan(FillMethod method) {
    switch (method) {
    case FillMethod::Radial90:
        return Mathf::PI * 0.5f;
    case FillMethod::Radial180:
        return Mathf::PI;
    default:
        return Mathf::PI * 2;
    }
}

} // namespace

// The rectangle's y is its bottom edge, measured from the bottom of the screen. On a 720 pixel
// high screen, y 100 and height 50 put the top at 570 and the bottom at 620 in ImGui's
// coordinates.
ImVec2 UiPainter::TopLeft(const Rect& r) const {
    return {r.x, screenHeight_ - (r.y + r.height)};
}

ImVec2 UiPainter::BottomRight(const Rect& r) const {
    return {r.x + r.width, screenHeight_ - r.y};
}

void UiPainter::Paint(ImDrawList& list, int screenWidth, int screenHeight) {
    // The list is borrowed for this call only and dropped at the end. The size must be set before
    // any painting, because the y flip in TopLeft and BottomRight uses it.
    list_ = &list;
    screenWidth_ = static_cast<float>(screenWidth);
    screenHeight_ = static_cast<float>(screenHeight);
    const std::vector<WidgetEntry>& entries = WidgetTree::GraphicsInDrawOrder();
    // Needs a pass of its own ahead of the painting: a choice's mark can come later in draw order
    // than the button face and label whose look depends on it.
    GatherChoices(entries);
    for (const WidgetEntry& entry : entries) {
        if (auto* text = dynamic_cast<const Text*>(entry.graphic)) {
            PaintText(*text, entry);
        } else if (auto* image = dynamic_cast<const Image*>(entry.graphic)) {
            PaintImage(*image, entry);
        } else if (auto* raw = dynamic_cast<const RawImage*>(entry.graphic)) {
            PaintRawImage(*raw);
        }
    }
    // Comes after all the graphics, so no widget covers the ring.
    PaintFocus();
    list_ = nullptr;
}

// The search starts at the graphic itself and stops at the nearest selectable. If that one is a
// slider, say, the result is null even when a button lies further up.
const Selectable* UiPainter::ButtonOf(const Graphic& graphic) {
    for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
        if (auto* selectable = t->gameObject()->GetComponent<Selectable>()) {
            return IsPushButton(selectable) ? selectable : nullptr;
        }
    }
    return nullptr;
}

void UiPainter::GatherChoices(const std::vector<WidgetEntry>& entries) {
    // The keys are plain pointers to widgets, so last frame's entries must go before anything is
    // looked up again.
    choices_.clear();
    for (const WidgetEntry& entry : entries) {
        auto* mark = entry.graphic->GetComponent<ChoiceMark>();
        if (!mark) {
            continue;
        }
        if (const Selectable* button = ButtonOf(*entry.graphic)) {
            // If several marks sit under one button, the last in draw order decides.
            choices_[button] = ChoiceMark::IsChosenColor(entry.graphic->color);
        }
    }
}

// The pointer leads into choices_ and holds until the next GatherChoices; painting only reads the
// map.
const bool* UiPainter::ChoiceOf(const Graphic& graphic) const {
    const Selectable* button = ButtonOf(graphic);
    auto it = button ? choices_.find(button) : choices_.end();
    return it == choices_.end() ? nullptr : &it->second;
}

ChoiceLook ChoiceLook::For(bool chosen, bool colorBlindSafe) {
    // Chosen: a bright fill, a light rim around it and a check mark, with dark text; not
    // chosen: the dark face of every other button with light text. The difference is in
    // lightness, rim and mark as well as hue, so it reads without telling colours apart. The
    // colour-blind-safe fill is a sky blue, which no colour vision confuses with the orange of
    // the screens' main buttons (as the usual yellow can be, for red-green colour blindness).
    if (!chosen) {
        return {Color(0.18f, 0.23f, 0.33f, 1), Color(1, 1, 1, 1), false};
    }
    Color fill =
        colorBlindSafe ? Color(0.34f, 0.71f, 0.91f, 1) : Color(1, 235 / 255.0f, 4 / 255.0f, 1);
    return {fill, Color(0.07f, 0.09f, 0.14f, 1), true};
}

void UiPainter::DrawChoiceFace(const Rect& rect, bool chosen, const ButtonPose& pose, float unit,
                               float alpha) {
    ChoiceLook look = ChoiceLook::For(chosen, DisplayPrefs::colorBlindSafe());
    Color fill = look.fill;
    fill.a *= alpha;
    float radius = std::min(rect.height * 0.3f, 18 * unit);
    // The face is given its own fill here, so of the widget's displayed colour only the alpha
    // reaches the screen.
    DrawRaisedFace(rect, fill, radius, pose, true);
    if (!look.marked) {
        return;
    }
    // Repeats the face rectangle that DrawRaisedFace computes, so that the rim and check mark
    // follow the face when it sinks. The two must change together.
    Rect face = rect;
    face.y += pose.lip - pose.sink;
    face.height -= pose.lip;
    ImVec2 a = TopLeft(face), b = BottomRight(face);
    float ring = std::max(2.0f, 3 * unit);
    // The outline lies one ring width outside the face, and its radius grows by the same amount to
    // keep the corners concentric.
    list_->AddRect({a.x - ring, a.y - ring}, {b.x + ring, b.y + ring},
                   ToImColor({1, 1, 1, 0.95f * alpha}), radius + ring, 0, ring);
    // The check mark, at the face's left end.
    float h = b.y - a.y, size = std::min(h * 0.42f, 26 * unit);
    ImVec2 c(a.x + std::max(size * 0.9f, 10 * unit), (a.y + b.y) * 0.5f);
    // Short stroke down, then long stroke up, with y running down: from the left at mid height, to
    // a low point just left of the centre, to the upper right.
    ImVec2 points[3] = {{c.x - size * 0.45f, c.y},
                        {c.x - size * 0.12f, c.y + size * 0.35f},
                        {c.x + size * 0.5f, c.y - size * 0.4f}};
    list_->AddPolyline(points, 3, ToImColor({look.text.r, look.text.g, look.text.b, alpha}), 0,
                       std::max(2.0f, size * 0.18f));
}

void UiPainter::PaintFocus() {
    // The keyboard's and gamepad's focus: a ring around the selected widget, over everything,
    // in two colours (a dark outline around a light one) so it shows on any background and
    // does not rely on telling colours apart.
    EventSystem* events = EventSystem::current();
    GameObject* object = events ? events->currentSelectedGameObject() : nullptr;
    Selectable* selectable = object ? object->GetComponent<Selectable>() : nullptr;
    // The selection can outlast the widget's being usable, so hidden or non-interactable widgets
    // get no ring.
    if (!selectable || !object->activeInHierarchy() || !selectable->IsInteractable()) {
        return;
    }
    const Graphic* face = selectable->graphic();
    Rect rect = face ? face->GetScreenRect() : RectTransform::ScreenRectOf(*object);
    // The ring is scaled by the screen and not by a canvas: the shorter side over 720, but at
    // least 1. A 1920 by 1080 screen gives 1.5, hence a gap of 6 pixels.
    float unit = std::max(1.0f, std::min(screenWidth_, screenHeight_) / 720.0f);
    float gap = 4 * unit, radius = std::min(rect.height * 0.5f, 14 * unit) + gap;
    ImVec2 a = TopLeft(rect), b = BottomRight(rect);
    a = {a.x - gap, a.y - gap};
    b = {b.x + gap, b.y + gap};
    // The dark ring goes first. Its stroke spans 4.5 to 7.5 units outside the widget and the light
    // one 2.5 to 5.5, so the light ring covers the overlap and leaves 2 units of dark edge.
    list_->AddRect({a.x - 2 * unit, a.y - 2 * unit}, {b.x + 2 * unit, b.y + 2 * unit},
                   IM_COL32(10, 14, 24, 230), radius + 2 * unit, 0, 3 * unit);
    list_->AddRect(a, b, IM_COL32(255, 255, 255, 255), radius, 0, 3 * unit);
}

// Finds the nearest selectable, starting at the graphic itself, and reports how far its face is
// raised and pressed in. A pose whose button is null means there is no raised face to follow: no
// selectable was found, it is not a push button, or its face is not an image or shows a sprite.
// Callers test the button or rely on the zero lip and sink.
UiPainter::ButtonPose UiPainter::PoseOf(const Graphic& graphic, float unit) const {
    for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
        auto* selectable = t->gameObject()->GetComponent<Selectable>();
        if (!selectable) {
            continue;
        }
        const Graphic* face = selectable->graphic();
        auto* faceImage = dynamic_cast<const Image*>(face);
        if (!IsPushButton(selectable) || !faceImage || faceImage->sprite) {
            return {};
        }
        ButtonPose pose{selectable, face->GetScreenRect(), kLip * unit, 0};
        // Keeps the lip in proportion on low buttons: at unit 1 a button 20 pixels high gets a lip
        // of 3, while from about 27 pixels up it gets the full 4.
        pose.lip = std::min(pose.lip, pose.rect.height * 0.15f);
        if (selectable->IsPressed() && selectable->IsInteractable()) {
            // Less than the whole lip, so a pressed face still shows a thin edge below it: with a
            // lip of 4 it sinks 3 and leaves 1.
            pose.sink = pose.lip * 0.75f;
        }
        return pose;
    }
    return {};
}

WidgetFacts UiPainter::FactsOf(const Image& image, const WidgetEntry& entry) const {
    WidgetFacts facts;
    facts.rect = image.GetScreenRect();
    facts.screenWidth = screenWidth_;
    facts.screenHeight = screenHeight_;
    facts.unit = entry.canvas ? entry.canvas->ScaleFactor() : 1;
    facts.hasSprite = image.sprite != nullptr;
    facts.hasChildren = image.transform().childCount() > 0;
    facts.insideSlider = image.gameObject()->GetComponentInParent<Slider>() != nullptr;
    auto* own = image.GetComponent<Selectable>();
    // Being on the same object as a button is not enough; the image must also be the graphic the
    // button uses as its face.
    facts.isButton = own && IsPushButton(own) && own->graphic() == &image;
    if (!facts.isButton) {
        ButtonPose pose = PoseOf(image, facts.unit);
        // An image of the button's own size lying over it, as opposed to an icon inside it.
        // Without a button the pose has an empty rectangle, so the pointer is tested first.
        facts.coversButton = pose.button && SameRect(pose.rect, facts.rect);
    }
    return facts;
}

void UiPainter::PaintImage(const Image& image, const WidgetEntry& entry) {
    Color color = image.DisplayedColor();
    if (color.a < kInvisible) {
        return;
    }
    WidgetFacts facts = FactsOf(image, entry);
    if (const bool* chosen = ChoiceOf(image)) {
        // The choice's button draws its face for the whole choice; the marked image over it
        // only carries the state.
        if (facts.isButton) {
            DrawChoiceFace(facts.rect, *chosen, PoseOf(image, facts.unit), facts.unit, color.a);
        }
        // Other images inside a choice, such as icons, carry on to the ordinary drawing below.
        if (facts.isButton || image.GetComponent<ChoiceMark>()) {
            return;
        }
    }
    WidgetLook look = WidgetLook::Choose(facts);
    Rect rect = facts.rect;
    if (image.preserveAspect && image.sprite) {
        // Only the drawn rectangle shrinks. The look was chosen from the full one, and the max
        // keeps a sprite of height 0 from dividing by zero.
        rect = FitAspect(rect, static_cast<float>(image.sprite->width()) /
                                   static_cast<float>(std::max(1, image.sprite->height())));
    }
    bool radial = image.type == ImageType::Filled && image.fillMethod != FillMethod::Horizontal &&
                  image.fillMethod != FillMethod::Vertical;
    // Radial fills leave here with a plain fan, without shadow, rounding or gradient.
    if (radial) {
        DrawRadialFill(image, rect, color);
        return;
    }
    if (image.type == ImageType::Filled) {
        // From here on rect is the visible part only, so the shadow and rim below follow the
        // filled portion. Slivers under half a pixel are dropped.
        rect = LinearFill(image, rect).rect;
        if (rect.width < 0.5f || rect.height < 0.5f) {
            return;
        }
    }
    // Limited again because a fill may have narrowed the rectangle since the look was chosen: a
    // 100 by 20 bar at 10 percent is 10 wide, so its radius can be 5 at most.
    float radius = std::min(look.radius, std::min(rect.width, rect.height) * 0.5f);
    if (look.shadow == WidgetShadow::Panel) {
        DrawShadow(TopLeft(rect), BottomRight(rect), radius, 14 * facts.unit, 6 * facts.unit,
                   0.45f * color.a);
    }
    if (look.raisedFace) {
        DrawRaisedFace(rect, color, radius, PoseOf(image, facts.unit),
                       look.shadow == WidgetShadow::Button);
        return;
    }
    if (image.sprite) {
        DrawSprite(image, rect, color, radius);
        return;
    }
    switch (look.shape) {
    case WidgetShape::Circle: {
        ImVec2 a = TopLeft(rect), b = BottomRight(rect);
        ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        list_->AddCircleFilled(centre, radius, ToImColor(color), 32);
        break;
    }
    case WidgetShape::Flat:
        list_->AddRectFilled(TopLeft(rect), BottomRight(rect), ToImColor(color));
        break;
    case WidgetShape::Pill:
        FillGradient(rect, color, radius, facts.insideSlider ? kBarSheen : 0);
        if (facts.insideSlider) {
            // A faint rim keeps a dark track readable on a dark screen.
            list_->AddRect(TopLeft(rect), BottomRight(rect), ToImColor({1, 1, 1, 0.10f * color.a}),
                           radius, 0, std::max(1.0f, facts.unit));
        }
        break;
    case WidgetShape::Rounded:
        FillGradient(rect, color, radius, kPanelSheen);
        if (look.shadow == WidgetShadow::Panel) {
            // A faint light rim lifts the panel off the background.
            list_->AddRect(TopLeft(rect), BottomRight(rect), ToImColor({1, 1, 1, 0.08f * color.a}),
                           radius, 0, std::max(1.0f, facts.unit));
        }
        break;
    }
}

void UiPainter::FillGradient(const Rect& rect, const Color& color, float radius, float sheen) {
    ImVec2 a = TopLeft(rect), b = BottomRight(rect);
    // Remembers where this shape's vertices begin, so that the gradient recolours them alone and
    // leaves earlier shapes in the list untouched. The KeepAlpha variant changes only red, green
    // and blue, which preserves the transparent fringe ImGui adds for smooth edges.
    int first = list_->VtxBuffer.Size;
    list_->AddRectFilled(a, b, ToImColor(color), radius);
    if (sheen > 0) {
        ImGui::ShadeVertsLinearColorGradientKeepAlpha(list_, first, list_->VtxBuffer.Size, a,
                                                      {a.x, b.y}, ToImColor(Lighten(color, sheen)),
                                                      ToImColor(color));
    }
}

// Imitates a blur with seven stacked rounded rectangles, each with a seventh of the alpha. With a
// spread of 14 they reach 14, 12, down to 2 pixels beyond the box, so the darkness builds up
// towards it. Blending makes the total slightly less than alpha.
void UiPainter::DrawShadow(const ImVec2& min, const ImVec2& max, float radius, float spread,
                           float offsetY, float alpha) {
    constexpr int kLayers = 7;
    for (int i = kLayers; i >= 1; --i) {
        float grow = spread * static_cast<float>(i) / kLayers;
        ImVec2 a(min.x - grow, min.y - grow + offsetY);
        ImVec2 b(max.x + grow, max.y + grow + offsetY);
        list_->AddRectFilled(a, b, ToImColor({0, 0, 0, alpha / kLayers}), radius + grow);
    }
}

void UiPainter::DrawRaisedFace(const Rect& rect, const Color& color, float radius,
                               const ButtonPose& pose, bool castShadow) {
    // Without a button to follow, the lip is 0 and the face fills the whole rectangle.
    float lip = pose.button ? pose.lip : 0;
    ImVec2 top = TopLeft(rect), bottom = BottomRight(rect);
    if (castShadow) {
        // A pressed button sits closer to the panel, so its shadow tightens.
        float lift = pose.sink > 0 ? 0.4f : 1.0f;
        DrawShadow({top.x, top.y + lip}, bottom, radius, lip * 1.5f, lip * lift, 0.35f * color.a);
    }
    // The lip: the button's darker side, seen below its face.
    list_->AddRectFilled({top.x, top.y + lip}, bottom, ToImColor(Shade(color, 0.62f)), radius);
    Rect face = rect;
    // Raising the bottom by the lip and shortening the height by the same amount leaves the top
    // edge in place. In a 60 pixel button with a lip of 4, the face takes the upper 56; a sink of
    // 3 then shifts it down as a whole.
    face.y += lip - pose.sink;
    face.height -= lip;
    FillGradient(face, color, radius, kFaceSheen);
}

void UiPainter::DrawSprite(const Image& image, const Rect& rect, const Color& color, float radius) {
    unsigned name = textures_.Get(image.sprite);
    if (!name) {
        return;
    }
    ImVec2 uvMin(0, 0), uvMax(1, 1);
    if (image.type == ImageType::Filled) {
        // Only the uv range is used: rect was already cut by PaintImage, and cutting it again
        // would apply the fill twice.
        FillPart part = LinearFill(image, image.GetScreenRect());
        uvMin = part.uvMin;
        uvMax = part.uvMax;
    }
    float turn = image.transform().eulerAngles().z;
    // The remainder is the signed distance to the nearest full turn, so 359.995 counts as -0.005
    // and takes the unturned path. The turned path draws square corners, as it has no radius.
    if (std::fabs(std::remainder(turn, 360.0f)) > 0.01f) {
        DrawTurned(name, rect, turn, {uvMin.x, uvMax.y}, {uvMax.x, uvMin.y}, ToImColor(color));
        return;
    }
    // ImGui's v runs down the screen; the texture's rows run up.
    list_->AddImageRounded(TextureId(name), TopLeft(rect), BottomRight(rect), {uvMin.x, uvMax.y},
                           {uvMax.x, uvMin.y}, ToImColor(color), radius);
}

// uvMin belongs to the top left corner and uvMax to the bottom right; DrawSprite has already
// swapped v for them.
void UiPainter::DrawTurned(unsigned texture, const Rect& rect, float degrees, const ImVec2& uvMin,
                           const ImVec2& uvMax, unsigned color) {
    // A turn about the rectangle's centre; positive angles turn anticlockwise on screen, as
    // they do about the view's axis in the widget model (whose y runs up).
    ImVec2 a = TopLeft(rect), b = BottomRight(rect);
    ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    float radians = degrees * Mathf::Deg2Rad;
    float c = std::cos(radians), s = std::sin(radians);
    // Flips y up, rotates, and flips back. At 90 degrees a point 10 pixels right of the centre
    // lands 10 pixels above it, which is the anticlockwise turn wanted.
    auto turned = [&](float x, float y) {
        float dx = x - centre.x, dyUp = centre.y - y;
        return ImVec2(centre.x + dx * c - dyUp * s, centre.y - (dx * s + dyUp * c));
    };
    list_->AddImageQuad(TextureId(texture), turned(a.x, a.y), turned(b.x, a.y), turned(b.x, b.y),
                        turned(a.x, b.y), uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y},
                        color);
}

void UiPainter::DrawRadialFill(const Image& image, const Rect& rect, const Color& color) {
    float amount = Mathf::Clamp01(image.fillAmount);
    if (amount <= 0) {
        return;
    }
    // Without a sprite the white texture takes its place, so the vertex colour alone shows.
    unsigned name = image.sprite ? textures_.Get(image.sprite) : textures_.White();
    ImVec2 a = TopLeft(rect), b = BottomRight(rect);
    ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    float rx = (b.x - a.x) * 0.5f, ry = (b.y - a.y) * 0.5f;
    float start = RadialStart(image.fillOrigin);
    // The sign carries the direction: positive angles run clockwise on screen.
    float span = RadialSpan(image.fillMethod) * amount * (image.fillClockwise ? 1.0f : -1.0f);
    // A full circle gets 64 segments and a half circle 32; even the smallest fill keeps 2.
    int segments = std::max(2, static_cast<int>(std::fabs(span) / (Mathf::PI * 2) * 64));
    // A fan from the centre; each vertex samples the picture where it lies in the rectangle.
    auto uvAt = [&](const ImVec2& p) {
        return ImVec2((p.x - a.x) / (b.x - a.x), (p.y - a.y) / (b.y - a.y));
    };
    ImU32 col = ToImColor(color);
    list_->PushTextureID(TextureId(name));
    // The counts must match what is written below: one centre plus segments + 1 rim points, and
    // three indices per triangle.
    list_->PrimReserve(segments * 3, segments + 2);
    // Read after PrimReserve, which may restart the vertex numbering, and before PrimWriteVtx,
    // which advances it.
    ImDrawIdx base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    ImVec2 uvCentre = uvAt(centre);
    list_->PrimWriteVtx(centre, {uvCentre.x, 1 - uvCentre.y}, col);
    for (int i = 0; i <= segments; ++i) {
        float angle = start + span * static_cast<float>(i) / static_cast<float>(segments);
        // Separate radii make the rim an ellipse that touches the rectangle's sides; the corners
        // stay empty.
        ImVec2 p(centre.x + std::cos(angle) * rx, centre.y + std::sin(angle) * ry);
        ImVec2 uv = uvAt(p);
        list_->PrimWriteVtx(p, {uv.x, 1 - uv.y}, col);
    }
    for (int i = 0; i < segments; ++i) {
        list_->PrimWriteIdx(base);
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 2));
    }
    list_->PopTextureID();
}

void UiPainter::PaintRawImage(const RawImage& image) {
    Color color = image.DisplayedColor();
    unsigned name = textures_.Get(image.texture);
    if (color.a < kInvisible || !name) {
        return;
    }
    Rect rect = image.GetScreenRect();
    // The v coordinates are swapped so the picture stands upright: its rows run up, ImGui's v
    // down.
    list_->AddImage(TextureId(name), TopLeft(rect), BottomRight(rect), {0, 1}, {1, 0},
                    ToImColor(color));
}

void UiPainter::PaintText(const Text& text, const WidgetEntry& entry) {
    Color color = text.DisplayedColor();
    if (color.a < kInvisible || text.text.empty()) {
        return;
    }
    float unit = entry.canvas ? entry.canvas->ScaleFactor() : 1;
    float size = static_cast<float>(text.fontSize) * unit;
    ImFont* font = fonts_.Pick(size, text.bold);
    if (!font || size < 1) {
        return;
    }
    if (const bool* chosen = ChoiceOf(text)) {
        Color ink = ChoiceLook::For(*chosen, DisplayPrefs::colorBlindSafe()).text;
        // The choice sets the ink, to contrast with its fill, while the label's own alpha keeps
        // group fades working.
        color = {ink.r, ink.g, ink.b, color.a};
    }
    Rect rect = text.GetScreenRect();
    ButtonPose pose = PoseOf(text, unit);
    if (pose.button) {
        // Labels sit on the face: above the lip, and down with it while pressed.
        rect.y += pose.lip * 0.5f - pose.sink;
    }
    // The threshold is in canvas units, before scaling, so the same headings get a shadow at every
    // resolution. Subtracting from y moves the shadow down, and it is drawn first to lie
    // underneath.
    if (text.bold && text.fontSize >= 30) {
        Rect shadow = rect;
        shadow.y -= std::max(1.0f, 2 * unit);
        DrawTextLines(font, size, shadow, text, ToImColor({0, 0, 0, 0.35f * color.a}));
    }
    DrawTextLines(font, size, rect, text, ToImColor(color));
}

void UiPainter::DrawTextLines(ImFont* font, float size, const Rect& rect, const Text& text,
                              unsigned color) {
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* s = text.text.data();
    const char* end = s + text.text.size();
    // Word wrapping takes a scale relative to the font's own size: a font of size 32 drawn at 24
    // gives 0.75.
    float scale = size / font->FontSize;
    float wrapWidth = std::max(rect.width, 1.0f);
    while (s < end) {
        const char* lineEnd = font->CalcWordWrapPositionA(scale, s, end, wrapWidth);
        if (lineEnd == s) {
            // Also guarantees progress; without it the loop would stay at the same position for
            // ever.
            ++lineEnd; // a single glyph wider than the rectangle still shows
        }
        const char* trimmed = lineEnd;
        // Trailing blanks would count in the measured width and push centred and right-aligned
        // lines to the left.
        while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\n')) {
            --trimmed;
        }
        // Lines point into the widget's own string, so nothing is copied and the text must stay
        // unchanged until they are drawn.
        lines.push_back({s, trimmed});
        s = lineEnd;
        while (s < end && *s == ' ') {
            ++s;
        }
        if (s < end && *s == '\n') {
            ++s;
        }
    }
    int anchor = static_cast<int>(text.alignment);
    // The alignment's number encodes both directions: 5 gives column 2 and row 1, the right end of
    // the middle row.
    int column = anchor % 3; // left, centre, right
    int row = anchor / 3;    // upper, middle, lower
    float blockHeight = size * static_cast<float>(lines.size());
    ImVec2 top = TopLeft(rect);
    float y = top.y;
    if (row == 1) {
        // A block taller than its rectangle gives a negative offset and spills evenly at both
        // ends: three lines of 20 in a height of 40 start 10 pixels above the top.
        y += (rect.height - blockHeight) * 0.5f;
    } else if (row == 2) {
        y += rect.height - blockHeight;
    }
    for (const Line& line : lines) {
        float width = font->CalcTextSizeA(size, FLT_MAX, 0, line.begin, line.end).x;
        float x = top.x;
        if (column == 1) {
            x += (rect.width - width) * 0.5f;
        } else if (column == 2) {
            x += rect.width - width;
        }
        // Rounded to whole pixels for sharp glyphs; y itself stays unrounded, so the error does
        // not add up from line to line.
        list_->AddText(font, size, {std::round(x), std::round(y)}, color, line.begin, line.end);
        y += size;
    }
}

} // namespace cd
