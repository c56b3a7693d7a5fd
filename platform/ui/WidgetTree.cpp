/*
 * Flattens the active root canvases into one list in paint order, and answers pointer hits by
 * searching that list from its end. CollectGraphics walks each canvas and hands the group state
 * down to the children. The list is rebuilt on every call and holds raw pointers, so use it before
 * objects are destroyed.
 */
#include "platform/ui/WidgetTree.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace cd {
namespace {

// `groups` is passed by value, so a CanvasGroup changes the state for its own object and
// descendants but not for siblings.
void CollectGraphics(const GameObject& object, Canvas* root, GroupState groups, bool isRoot,
                     std::vector<WidgetEntry>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // A disabled nested canvas hides its whole subtree; the root was already checked by
    // RootCanvasesInDrawOrder.
    if (const Canvas* nested = object.GetComponent<Canvas>();
        !isRoot && nested && !nested->enabled()) {
        return;
    }
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->enabled()) {
        groups = group->Apply(groups);
    }
    for (Graphic* graphic : object.GetComponents<Graphic>()) {
        if (graphic->enabled()) {
            out.push_back(WidgetEntry{graphic, root, groups});
        }
    }
    for (Transform* child : object.transform().children()) {
        CollectGraphics(*child->gameObject(), root, groups, false, out);
    }
}

} // namespace

std::vector<Canvas*> WidgetTree::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : FindObjectsOfType<Canvas>()) {
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            roots.push_back(canvas);
        }
    }
    // A plain sort could swap canvases that share a sortOrder.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

std::vector<WidgetEntry> WidgetTree::GraphicsInDrawOrder() {
    std::vector<WidgetEntry> out;
    for (Canvas* canvas : RootCanvasesInDrawOrder()) {
        // Groups above the canvas (on a parent without a canvas) still count.
        GroupState above;
        if (Transform* parent = canvas->transform().parent()) {
            above = CanvasGroup::StateOf(*parent->gameObject());
        }
        CollectGraphics(*canvas->gameObject(), canvas, above, true, out);
    }
    return out;
}

Graphic* WidgetTree::RaycastTopmost(Vector2 screenPoint) {
    std::vector<WidgetEntry> widgets = GraphicsInDrawOrder();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        // A graphic that fails a test lets the pointer through to the one beneath it.
        if (it->graphic->raycastTarget && it->group.blocksRaycasts &&
            it->graphic->GetScreenRect().Contains(screenPoint)) {
            return it->graphic;
        }
    }
    return nullptr;
}

} // namespace cd
