/*
 * Matches two hierarchies by object name: for each direct child of one root, a depth-first search
 * below the other finds the first node of that name, whose world pose is copied across.
 */
#include "platform/pedestrians/FigurePose.h"

#include <string>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

namespace cd {
namespace {

const Transform* NodeNamed(const Transform& from, const std::string& name) {
    for (const Transform* child : from.children()) {
        if (child->gameObject()->name() == name) {
            return child;
        }
        if (const Transform* found = NodeNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

int CopyFigurePose(const Transform& figure, Transform& parts) {
    int matched = 0;
    for (Transform* part : parts.children()) {
        // A part without a namesake keeps its pose and is not counted.
        if (const Transform* node = NodeNamed(figure, part->gameObject()->name())) {
            part->SetPositionAndRotation(node->position(), node->rotation());
            ++matched;
        }
    }
    return matched;
}

} // namespace cd
