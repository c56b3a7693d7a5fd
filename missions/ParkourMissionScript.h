#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// One obstacle course, on its course root: the start, the respawn points in course order and
// the progress along them. The course switched on last is the current one.
class ParkourMissionScript : public Component {
    CD_COMPONENT(ParkourMissionScript, Component)
public:
    static inline Ref<ParkourMissionScript> instance;

    Ref<GameObject> MissionStartPlayerTransform;
    std::vector<Ref<GameObject>> Checkpoints;
    int currentCheckpoint = -1;

    static void Reflect(Reflector<ParkourMissionScript>& r);
    void Awake() override;
    // Every time the course is switched on it starts afresh: a second run in the same visit
    // finds its checkpoints and finish again.
    void OnEnable() override;
    // Progress back to its scene value, every checkpoint shown and the finish armed.
    void RestartCourse();
    void ResetPlayerPosition();

private:
    int initialCheckpoint_ = -1;

    // The respawn point for the progress made, the start before any checkpoint.
    GameObject* RespawnPoint() const;
};

} // namespace cd
