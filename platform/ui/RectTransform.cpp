/*
 * Finds a widget's rectangle in screen pixels by climbing the transform parents to a root canvas,
 * or to the top of the hierarchy, then placing each level inside the one above it. A Placement
 * carries the result from level to level: the rectangle and the pixels one local unit covers
 * inside it. Nothing is cached, so a query repeats the climb and sees the current anchors, scales
 * and screen size.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Rect FullScreen() {
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

} // namespace

CD_REGISTER(RectTransform)

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    CD_FIELDS(r, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

RectTransform::Placement RectTransform::PlacementOf(const GameObject& object) {
    // A root canvas ends the climb, so its own anchors and whatever lies above it have no effect.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        float scale = canvas->ScaleFactor();
        return Placement{FullScreen(), {scale, scale}};
    }
    const Transform* parent = object.transform().parent();
    Placement outer = parent ? PlacementOf(*parent->gameObject()) : Placement{FullScreen()};
    const RectTransform* own = object.GetComponent<RectTransform>();
    return own ? own->PlaceIn(outer) : outer;
}

RectTransform::Placement RectTransform::PlaceIn(const Placement& parent) const {
    Vector2 anchorLow = parent.rect.min() + Mul(anchorMin, parent.rect.size());
    Vector2 anchorHigh = parent.rect.min() + Mul(anchorMax, parent.rect.size());
    Vector2 scale{transform().localScale().x, transform().localScale().y};
    // With equal anchors, sizeDelta 100, a parent unit of 2 and a local scale of 1.5, the width is
    // (0 + 100 * 2) * 1.5 = 300 pixels, and children get a unit of 3.
    Vector2 size = Mul((anchorHigh - anchorLow) + Mul(sizeDelta, parent.unit), scale);
    Vector2 pivotAt = Lerp(anchorLow, anchorHigh, pivot) + Mul(anchoredPosition, parent.unit);
    Vector2 low = pivotAt - Mul(size, pivot);
    return Placement{Rect(low.x, low.y, size.x, size.y), Mul(parent.unit, scale)};
}

Rect RectTransform::GetScreenRect() const {
    return PlacementOf(*gameObject()).rect;
}

Rect RectTransform::ScreenRectOf(const GameObject& object) {
    return PlacementOf(object).rect;
}

Vector2 RectTransform::ScreenPosition() const {
    Rect r = GetScreenRect();
    return r.min() + Mul(pivot, r.size());
}

// Solves PlaceIn's pivot equation for anchoredPosition: 40 pixels from the anchor point at a unit
// of 2 become 20.
void RectTransform::SetScreenPosition(Vector2 screenPoint) {
    const Transform* parent = transform().parent();
    Placement outer = parent ? PlacementOf(*parent->gameObject()) : Placement{FullScreen()};
    Vector2 anchorLow = outer.rect.min() + Mul(anchorMin, outer.rect.size());
    Vector2 anchorHigh = outer.rect.min() + Mul(anchorMax, outer.rect.size());
    Vector2 offset = screenPoint - Lerp(anchorLow, anchorHigh, pivot);
    anchoredPosition = {outer.unit.x != 0 ? offset.x / outer.unit.x : 0,
                        outer.unit.y != 0 ? offset.y / outer.unit.y : 0};
}

} // namespace cd
