#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/traffic/RoadGraph.h"

namespace cd {

class Material;

// The roads of a scene: the road graph read from a resource file (see RoadGraph for its
// format), the road surfaces drawn from it, and the turns cars take through its junctions
// (one car crosses a junction at a time).
class RoadNetwork : public Component {
    CD_COMPONENT(RoadNetwork, Component)
public:
    static void Reflect(Reflector<RoadNetwork>& r);

    std::shared_ptr<TextResource> roads;
    float turnRadius = 7; // metres before a node where the turn curve begins
    bool buildSurfaces = true;
    std::shared_ptr<Material> surfaceMaterial;
    std::shared_ptr<Material> markingMaterial;

    // The network switched on last, or null.
    static RoadNetwork* Current();

    bool IsLoaded() const { return loaded_; }
    const RoadGraph& graph() const { return graph_; }

    // A car asks to cross a junction node; true when it may (it holds the node until it lets go).
    bool TryReserve(int node, const Component* car);
    void Release(int node, const Component* car);
    void ReleaseAll(const Component* car);
    // Whether anyone holds the node now.
    bool IsReserved(int node) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildSurfaces();
    void AddSlab(const char* name, const Vector3& centre, const Vector3& forward,
                 const Vector3& size, const std::shared_ptr<Material>& material);

    RoadGraph graph_;
    bool loaded_ = false;
    std::vector<Ref<Component>> holders_; // by node
};

} // namespace cd
