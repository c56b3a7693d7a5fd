#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/physics/Bounds.h"

namespace cd {

// Where the cameras' views lie in the sun's shadow map: their frustums seen along the light,
// one convex outline in the map's plane. A shadow falls straight along the light, so in that
// plane it covers its caster's own outline: a caster whose outline misses the views' outline
// throws its shadow only where no camera looks, and need not be drawn into the map.
class ShadowReach {
public:
    // `lightViewProj`: the shadow map's matrix (an orthographic one); `views`: the cameras'
    // view-projection matrices.
    void Fit(const glm::mat4& lightViewProj, const std::vector<glm::mat4>& views);
    // False only when the box's shadow cannot fall anywhere a camera sees.
    bool Reaches(const Bounds& box) const;
    // Counter-clockwise, in the map's clip coordinates.
    const std::vector<glm::vec2>& outline() const { return outline_; }

private:
    glm::mat4 lightViewProj_{1};
    std::vector<glm::vec2> outline_;
};

// The convex hull of the points, counter-clockwise, without points on its edges.
std::vector<glm::vec2> ConvexOutline(std::vector<glm::vec2> points);

} // namespace cd
