#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
CD_ENUM_NAMES(RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace")

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
CD_ENUM_NAMES(ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")

// The root of a widget tree, drawn over the 3D view. Canvases with a higher sortOrder are drawn
// on top and take the pointer first. Every canvas is drawn as a screen-space overlay; the other
// render modes are accepted in scene data and drawn the same way.
//
// Scaling: widget sizes and positions are in canvas units. With ScaleWithScreenSize, one unit
// is one pixel at referenceResolution, and the scale follows the window's width, its height, or
// a blend of the two (matchWidthOrHeight 0 = width, 1 = height), so a layout keeps its
// proportions at any window size and aspect.
class Canvas : public Component {
    CD_COMPONENT(Canvas, Component)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortOrder = 0;
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;

    static void Reflect(Reflector<Canvas>& r);

    // Screen pixels per canvas unit, the player's interface scale included (DisplayPrefs).
    float ScaleFactor() const;
    // The same without the player's scale.
    float BaseScaleFactor() const;
    // The screen's size in canvas units.
    Vector2 CanvasSize() const;
    bool isRootCanvas() const;
    // The topmost canvas above (or at) this one; nested canvases draw with their root.
    Canvas* rootCanvas();
};

} // namespace cd
