#pragma once

#include <vector>

#include "platform/runtime/Math.h"
#include "platform/ui/CanvasGroup.h"

namespace cd {

class Canvas;
class Graphic;

// One drawn widget with the canvas it is drawn on and the groups above it.
struct WidgetEntry {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    GroupState group;
};

// The widgets of the scene in the order they are drawn, which is also the reverse of the order
// in which they take the pointer: root canvases by sortOrder (equal ones in scene order), and
// inside a canvas depth first, so later siblings cover earlier ones. Inactive objects,
// disabled graphics and disabled nested canvases are left out.
class WidgetTree {
public:
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    static std::vector<WidgetEntry> GraphicsInDrawOrder();
    // The topmost graphic the pointer hits at a screen point: a raycast target whose groups
    // block raycasts and whose rectangle holds the point. Null when there is none.
    static Graphic* RaycastTopmost(Vector2 screenPoint);
};

} // namespace cd
