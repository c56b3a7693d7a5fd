#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// One checkpoint mission, on its mission root: the start position and the checkpoints in
// driving order. Only the next checkpoint is shown and the arrow points at it.
class CheckPointMissionScript : public Component {
    CD_COMPONENT(CheckPointMissionScript, Component)
public:
    static inline Ref<CheckPointMissionScript> instance;

    Ref<GameObject> MissionStartPlayerTransform;
    std::vector<Ref<GameObject>> Checkpoints;
    int currentCheckpoint = -1;

    static void Reflect(Reflector<CheckPointMissionScript>& r);
    // Every time the root is switched on, so a mission played again in the same visit starts
    // from its first checkpoint rather than from where the last run ended.
    void OnEnable() override;
    void SetUp();

    int CheckpointCount() const { return static_cast<int>(Checkpoints.size()); }
    // Shows checkpoint `index` (when there is one) and points the arrow at it.
    void ShowCheckpoint(int index);
};

} // namespace cd
