#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pedestrians/SidewalkPaths.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"

namespace cd {

class Pedestrian;

// The people of a scene: `count` copies of `templates` (taken in turn), spread along the
// sidewalk paths read from the `paths` resource, each walking its own way. They are made as
// children of this object before its first frame, so switching it off takes them all away.
class PedestrianPopulation : public Component {
    CD_COMPONENT(PedestrianPopulation, Component)
public:
    static void Reflect(Reflector<PedestrianPopulation>& r);

    std::shared_ptr<TextResource> paths;
    std::vector<std::shared_ptr<Prefab>> templates;
    int count = 20;
    int seed = 11;
    float walkSpeedMin = 1.0f;
    float walkSpeedMax = 1.6f;

    const SidewalkPaths& sidewalks() const { return sidewalks_; }
    std::vector<Pedestrian*> People() const;

    void Start() override;

private:
    void Populate();
    bool SpawnOne(float along, bool forward, float speed);
    float NextUnit();

    SidewalkPaths sidewalks_;
    size_t nextTemplate_ = 0;
    uint32_t random_ = 1;
};

} // namespace cd
