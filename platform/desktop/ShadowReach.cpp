#include "platform/desktop/ShadowReach.h"

#include <algorithm>
#include <cmath>
#include <glm/vec4.hpp>

namespace cd {
namespace {

float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

std::vector<glm::vec2> ConvexOutline(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (points.size() < 3) {
        return points;
    }
    // The lower and then the upper chain, each turning left only.
    std::vector<glm::vec2> hull(2 * points.size());
    size_t k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) {
            --k;
        }
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

void ShadowReach::Fit(const glm::mat4& lightViewProj, const std::vector<glm::mat4>& views) {
    lightViewProj_ = lightViewProj;
    std::vector<glm::vec2> corners;
    for (const glm::mat4& view : views) {
        glm::mat4 toLight = lightViewProj * glm::inverse(view);
        for (int i = 0; i < 8; ++i) {
            glm::vec4 p = toLight * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
            corners.emplace_back(p.x / p.w, p.y / p.w);
        }
    }
    outline_ = ConvexOutline(std::move(corners));
}

bool ShadowReach::Reaches(const Bounds& box) const {
    if (outline_.size() < 3) {
        // No area to test against (a view seen edge-on along the light): keep every caster.
        return true;
    }
    // The light's projection is affine: the box's outline in the map's plane is the centre's
    // image give or take its extents carried by the matrix's absolute values.
    const glm::mat4& m = lightViewProj_;
    glm::vec4 c = m * glm::vec4(box.center.x, box.center.y, box.center.z, 1);
    glm::vec2 centre(c.x, c.y);
    glm::vec2 half(std::fabs(m[0][0]) * box.extents.x + std::fabs(m[1][0]) * box.extents.y +
                       std::fabs(m[2][0]) * box.extents.z,
                   std::fabs(m[0][1]) * box.extents.x + std::fabs(m[1][1]) * box.extents.y +
                       std::fabs(m[2][1]) * box.extents.z);
    glm::vec2 lo = outline_.front(), hi = outline_.front();
    for (const glm::vec2& p : outline_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (centre.x + half.x < lo.x || centre.x - half.x > hi.x || centre.y + half.y < lo.y ||
        centre.y - half.y > hi.y) {
        return false;
    }
    // Separated when the rectangle lies wholly outside one of the outline's edges.
    for (size_t i = 0; i < outline_.size(); ++i) {
        const glm::vec2& a = outline_[i];
        const glm::vec2& b = outline_[(i + 1) % outline_.size()];
        glm::vec2 outward(b.y - a.y, a.x - b.x);
        float nearest = glm::dot(centre, outward) - std::fabs(outward.x) * half.x -
                        std::fabs(outward.y) * half.y;
        if (nearest > glm::dot(a, outward)) {
            return false;
        }
    }
    return true;
}

} // namespace cd
