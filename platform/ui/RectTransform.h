#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Rect.h"

namespace cd {

// The placement of a widget inside its parent's rectangle, in canvas units.
//
// The anchors are fractions of the parent's rectangle: equal anchors pin the widget to one
// point of the parent, different anchors stretch it with the parent. sizeDelta is the size
// beyond the anchors' span, anchoredPosition the offset of the pivot from its anchor point, and
// the pivot a fraction of the widget's own rectangle. The object's local scale scales the
// widget about its pivot. An object without a RectTransform fills its parent's rectangle, and
// a root canvas fills the screen.
class RectTransform : public Component {
    CD_COMPONENT(RectTransform, Component)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    static void Reflect(Reflector<RectTransform>& r);

    // The widget's rectangle in screen pixels.
    Rect GetScreenRect() const;
    // Where the pivot is on screen; setting it moves the widget there (widgets that follow a
    // point of the 3D world, placed with Camera::WorldToScreenPoint).
    Vector2 ScreenPosition() const;
    void SetScreenPosition(Vector2 screenPoint);

    // The screen rectangle of any object: its RectTransform's, or its parent's when it has none.
    static Rect ScreenRectOf(const GameObject& object);

    // A rectangle on screen and the pixels per local unit inside it.
    struct Placement {
        Rect rect;
        Vector2 unit{1, 1};
    };
    static Placement PlacementOf(const GameObject& object);

private:
    Placement PlaceIn(const Placement& parent) const;
};

} // namespace cd
