/*
 * Folds the opacity and input flags of the groups on an object and its ancestors into one
 * GroupState. StateOf() climbs to gather the enabled groups, then goes back down, feeding each
 * result into the next group's Apply().
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

namespace cd {

CD_REGISTER(CanvasGroup)

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
    CD_FIELDS(r, alpha, interactable, blocksRaycasts, ignoreParentGroups);
}

GroupState CanvasGroup::Apply(const GroupState& parents) const {
    // A group that ignores its parents starts from the defaults: alpha 1 and both flags true.
    GroupState base = ignoreParentGroups ? GroupState{} : parents;
    return GroupState{base.alpha * std::clamp(alpha, 0.0f, 1.0f), base.interactable && interactable,
                      base.blocksRaycasts && blocksRaycasts};
}

GroupState CanvasGroup::StateOf(const GameObject& object) {
    // Groups apply from the top down, so collect the chain first.
    std::vector<const CanvasGroup*> chain;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const CanvasGroup* group = t->gameObject()->GetComponent<CanvasGroup>();
        if (group && group->enabled()) {
            chain.push_back(group);
            if (group->ignoreParentGroups) {
                // Apply() on this group would discard anything gathered from higher up.
                break;
            }
        }
    }
    GroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Alphas 0.5 and 0.4 leave 0.2; an empty chain leaves the defaults.
        state = (*it)->Apply(state);
    }
    return state;
}

} // namespace cd
