#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

// Roads as data: nodes (ends of roads, corners and junctions) and two-way roads between them,
// each with its lanes. A lane runs one way along its road, offset to the right of its direction
// of travel (traffic keeps right). Where roads meet, a lane leads into every lane that leaves
// the node, except the one going straight back; a node where three or more roads meet is a
// junction, whose crossing cars take in turns.
//
// File (JSON):
//   {"laneWidth": 3.5, "speedLimit": 40,
//    "nodes": {"A": [x, y, z], ...},
//    "roads": [{"from": "A", "to": "B", "lanes": 1, "backLanes": 1, "speedLimit": 50}, ...]}
// "lanes" run from "from" to "to", "backLanes" the other way (each 1 unless given);
// speed limits are km/h; "laneWidth" and "speedLimit" at the top are the defaults.
class RoadGraph {
public:
    struct Node {
        std::string id;
        Vector3 position;
        std::vector<int> lanesOut; // lanes that start here
        std::vector<int> lanesIn;  // lanes that end here
        int roadCount = 0;
        bool IsJunction() const { return roadCount >= 3; }
    };
    struct Lane {
        int from = 0, to = 0;  // node indices
        Vector3 start, end;    // its centre line, from node to node
        float speedLimit = 40; // km/h
        float width = 3.5f;
        int road = 0;
        Vector3 direction() const { return (end - start).Normalized(); }
        float length() const { return Vector3::Distance(start, end); }
    };
    struct Road {
        int from = 0, to = 0;
        float width = 0; // carriageway, all lanes
    };

    // False with a reason naming the fault (an unknown node, a road from a node to itself).
    bool Parse(const std::string& json, std::string& error);

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Lane>& lanes() const { return lanes_; }
    const std::vector<Road>& roads() const { return roads_; }

    // Lanes a car on `lane` may turn into at its end; never empty unless the road ends there.
    std::vector<int> NextLanes(int lane) const;
    // The nearest lane whose direction is within 60° of `heading` (any lane when heading is
    // zero), or -1 when there is none. `along` is the distance from the lane's start.
    int NearestLane(const Vector3& point, const Vector3& heading, float& distance,
                    float& along) const;
    Vector3 PointOnLane(int lane, float along) const;
    // A smooth path from near the end of one lane to near the start of the next, through the
    // node between them: where a car turns. The first and last points lie on the two lanes.
    std::vector<Vector3> Turn(int fromLane, int toLane, float radius, int steps) const;

private:
    int NodeIndex(const std::string& id) const;
    void AddLanes(int road, int from, int to, int count, float width, float speedLimit);

    std::vector<Node> nodes_;
    std::vector<Lane> lanes_;
    std::vector<Road> roads_;
};

} // namespace cd
