#pragma once

#include "platform/ui/Rect.h"

namespace cd {

enum class WidgetShape { Flat, Rounded, Pill, Circle };
enum class WidgetShadow { None, Panel, Button };

// What the painter knows of an image widget when it chooses how to draw it.
struct WidgetFacts {
    Rect rect; // on screen, pixels
    float screenWidth = 0;
    float screenHeight = 0;
    float unit = 1; // pixels per canvas unit
    bool hasSprite = false;
    bool isButton = false;     // a button shows its states with this graphic
    bool coversButton = false; // lies exactly over the graphic of the button it is in
    bool insideSlider = false;
    bool hasChildren = false;
};

// How a plain image widget is drawn so the screens read as a finished mobile game rather than
// flat rectangles: scene data gives rectangles and colours, and the look follows from what
// the rectangle is for. Backgrounds and covers stay square, bars and sliders become pills,
// small square markers become dots, buttons get a raised face with a lip and a shadow, and
// panels get rounded corners and a soft shadow.
struct WidgetLook {
    WidgetShape shape = WidgetShape::Flat;
    float radius = 0; // pixels
    WidgetShadow shadow = WidgetShadow::None;
    bool raisedFace = false;

    static WidgetLook Choose(const WidgetFacts& facts);
};

} // namespace cd
