/*
 * Loads a road graph from a text resource, lays flat slabs over its roads and nodes, and records
 * which car may cross which node. Awake parses first and gives each node one holder slot; surfaces
 * are built only after that succeeds. Cars find the network through Current and must check
 * IsLoaded before they reserve, since the slots exist only once loading has worked.
 */
#include "platform/traffic/RoadNetwork.h"

#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

CD_REGISTER(RoadNetwork)

namespace {
std::vector<RoadNetwork*> enabledNetworks;
StaticReset resetNetworks([] { enabledNetworks.clear(); });

// Surfaces lie on the ground, markings just above them, so neither flickers into the other.
constexpr float kSurfaceThickness = 0.02f;
constexpr float kMarkingLift = 0.012f;
} // namespace

void RoadNetwork::Reflect(Reflector<RoadNetwork>& r) {
    CD_FIELDS(r, roads, turnRadius, buildSurfaces, surfaceMaterial, markingMaterial);
}

RoadNetwork* RoadNetwork::Current() {
    return enabledNetworks.empty() ? nullptr : enabledNetworks.back();
}

// Enabling puts this network last, so Current returns it; once it is disabled, Current falls back
// to the one enabled before it.
void RoadNetwork::OnEnable() {
    enabledNetworks.push_back(this);
}

void RoadNetwork::OnDisable() {
    std::erase(enabledNetworks, this);
}

void RoadNetwork::Awake() {
    const std::string where = "RoadNetwork on " + gameObject()->Path();
    if (!roads) {
        Log::Error(where + ": no road graph (\"roads\" names a resource file); no traffic here");
        return;
    }
    std::string error;
    // On a fault loaded_ stays false and holders_ stays empty, so any node index passed to at()
    // would throw.
    if (!graph_.Parse(roads->text, error)) {
        Log::Error(where + ": road graph \"" + roads->assetName() + "\": " + error +
                   "; no traffic here");
        return;
    }
    loaded_ = true;
    holders_.assign(graph_.nodes().size(), Ref<Component>());
    if (buildSurfaces) {
        BuildSurfaces();
    }
}

// A car that already holds the node gets true again, so it may ask repeatedly. A slot whose Ref
// reads null counts as free.
bool RoadNetwork::TryReserve(int node, const Component* car) {
    Ref<Component>& holder = holders_.at(static_cast<size_t>(node));
    if (holder.get() && holder.get() != car) {
        return false;
    }
    holder.Reset(const_cast<Component*>(car));
    return true;
}

void RoadNetwork::Release(int node, const Component* car) {
    Ref<Component>& holder = holders_.at(static_cast<size_t>(node));
    if (holder.get() == car) {
        holder.Reset();
    }
}

void RoadNetwork::ReleaseAll(const Component* car) {
    for (size_t i = 0; i < holders_.size(); ++i) {
        Release(static_cast<int>(i), car);
    }
}

bool RoadNetwork::IsReserved(int node) const {
    return holders_.at(static_cast<size_t>(node)).get() != nullptr;
}

void RoadNetwork::AddSlab(const char* name, const Vector3& centre, const Vector3& forward,
                          const Vector3& size, const std::shared_ptr<Material>& material) {
    GameObject* slab = Runtime::Current().CreateObject(name, &transform());
    slab->transform().set_position(centre);
    slab->transform().set_rotation(Quaternion::LookRotation(forward));
    slab->transform().set_localScale(size);
    auto* renderer = slab->AddComponent<MeshRenderer>();
    renderer->mesh = AssetDatabase::Load<Mesh>("Cube");
    if (material) {
        renderer->sharedMaterials = {material};
    }
    renderer->castShadows = false;
}

// One slab per road, a square at every node to close the corners, and a centre line.
void RoadNetwork::BuildSurfaces() {
    const auto& nodes = graph_.nodes();
    for (const RoadGraph::Road& road : graph_.roads()) {
        const Vector3 a = nodes[road.from].position, b = nodes[road.to].position;
        const Vector3 along = b - a;
        const Vector3 middle = (a + b) * 0.5f;
        const float length = along.Magnitude();
        AddSlab("RoadSurface", middle + Vector3(0, kSurfaceThickness * 0.5f, 0), along,
                {road.width, kSurfaceThickness, length}, surfaceMaterial);
        // Taking the road width off the length leaves half a width bare at each end, where the
        // crossing squares lie: a 50 m road 7 m wide gets a 43 m line.
        AddSlab("CentreLine", middle + Vector3(0, kSurfaceThickness + kMarkingLift * 0.5f, 0),
                along, {0.15f, kMarkingLift, length - road.width}, markingMaterial);
    }
    for (const RoadGraph::Node& node : nodes) {
        float width = 0;
        for (const RoadGraph::Road& road : graph_.roads()) {
            // Both references lead to the same node list, so comparing addresses identifies the
            // node; the widest road that meets there sets the square's size.
            if (&nodes[road.from] == &node || &nodes[road.to] == &node) {
                width = std::max(width, road.width);
            }
        }
        // The extra millimetre lifts the square's top above the road slabs it overlaps, so the two
        // do not flicker, and still leaves it below the top of the markings.
        AddSlab("Crossing", node.position + Vector3(0, kSurfaceThickness * 0.5f + 0.001f, 0),
                Vector3::forward(), {width, kSurfaceThickness, width}, surfaceMaterial);
    }
}

} // namespace cd
