#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// The registry of mission roots: the checkpoint missions and the courses the destruction start
// points offer, each list indexed by the gameplay controller's currentMissionIndex.
class MissionsParent : public Component {
    CD_COMPONENT(MissionsParent, Component)
public:
    static inline Ref<MissionsParent> instance;

    std::vector<Ref<GameObject>> Missions;
    std::vector<Ref<GameObject>> Destruction;

    static void Reflect(Reflector<MissionsParent>& r);
    void Start() override;

    // The entry at `index`, or null (with an error naming `who`) when the list has none there.
    static GameObject* Entry(const std::vector<Ref<GameObject>>& list, int index,
                             const char* listName, const std::string& who);
};

} // namespace cd
