#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// What the groups above a widget make of it: their opacities multiplied, and whether all of
// them let it be used and let the pointer hit it.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Group opacity and input for a whole widget subtree (fades, panels switched off as a whole).
// Nested groups multiply their alpha and combine their flags, up to a group that ignores its
// parents.
class CanvasGroup : public Component {
    CD_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Reflect(Reflector<CanvasGroup>& r);

    // Applies this group on top of what its parents gave.
    GroupState Apply(const GroupState& parents) const;
    // The combined groups of an object and its ancestors (enabled groups on active objects).
    static GroupState StateOf(const GameObject& object);
};

} // namespace cd
