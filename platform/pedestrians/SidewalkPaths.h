#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

// Where pedestrians walk, as data: polylines along the sidewalks.
//   {"paths": [{"points": [[x, y, z], [x, y, z], ...], "loop": false}, ...]}
// An open path is walked to its end and back; a loop goes round and round.
struct SidewalkPath {
    std::vector<Vector3> points;
    bool loop = false;

    float Length() const;
    // The point `along` metres from the first point (wrapped on a loop, clamped otherwise), and
    // the direction of the path there.
    Vector3 PointAt(float along, Vector3* direction = nullptr) const;
    // Notes where each piece ends, for a path asked for its points every step; until the points
    // change again, Length and PointAt look them up instead of walking the path.
    void Measure();
    // Filled by Measure: the distance from the first point to the end of each piece.
    std::vector<float> measuredEnds = {};

private:
    size_t Pieces() const;
    bool Measured() const { return !measuredEnds.empty() && measuredEnds.size() == Pieces(); }
};

struct SidewalkPaths {
    std::vector<SidewalkPath> paths;

    // False with the reason (a path with fewer than two points, a point that is not [x, y, z]).
    bool Parse(const std::string& json, std::string& error);
    float TotalLength() const;
};

} // namespace cd
