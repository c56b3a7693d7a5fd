/*
 * Turns a JSON description of streets into a directed graph of one-way lanes and answers geometric
 * questions about it. Parse() reads the nodes first and then the roads, and AddLanes() splits each
 * road into lanes running one way and the other, linked into the nodes at both ends. Nodes, lanes
 * and roads refer to each other by index into their vectors, so the queries make sense only after
 * a successful Parse(). A vehicle's path comes from NearestLane() to get onto a lane, NextLanes()
 * to choose an exit and Turn() for the curve between the two.
 */
#include "platform/traffic/RoadGraph.h"

#include <cmath>
#include <limits>

#include "platform/runtime/JsonFile.h"

namespace cd {
namespace {

// More lanes each way than any street of ours has; the bound keeps a bad file from asking
// for millions of lanes.
constexpr int kMostLanes = 8;

bool ReadPoint(const Json& j, Vector3& out, JsonFileContext& ctx) {
    detail::JsonToVector3(out, j, ctx);
    return !ctx.failed();
}

// An absent key is success and leaves the caller's default in value, which is how a road inherits
// the file-wide lane width and speed limit. Writing the test as !(read > 0) turns away NaN as well
// as zero and negatives.
bool ReadPositive(const Json& j, const char* key, float& value, JsonFileContext& ctx) {
    const Json* member = JsonMember(j, key);
    if (!member) {
        return true;
    }
    JsonField field(ctx, key);
    float read = 0;
    detail::JsonToFloat(read, *member, ctx);
    if (ctx.failed() || !(read > 0)) {
        ctx.Fail("must be a positive number");
        return false;
    }
    value = read;
    return true;
}

bool ReadCount(const Json& j, const char* key, int& value, JsonFileContext& ctx) {
    const Json* member = JsonMember(j, key);
    if (!member) {
        return true;
    }
    JsonField field(ctx, key);
    // Starts out of range, so a value that was never filled in cannot pass as a count of 0.
    int read = -1;
    detail::JsonToInt(read, *member, ctx);
    if (ctx.failed() || read < 0 || read > kMostLanes) {
        ctx.Fail("must be a whole number from 0 to " + std::to_string(kMostLanes));
        return false;
    }
    value = read;
    return true;
}

// With y up, a direction of +z gives +x.
Vector3 RightOf(const Vector3& direction) {
    return Vector3::Cross(Vector3::up(), direction);
}

// Where two lines on the ground cross; false when they run (nearly) parallel.
bool CrossingOnGround(const Vector3& a, const Vector3& da, const Vector3& b, const Vector3& db,
                      Vector3& out) {
    // For level unit directions this is the sine of the angle between the lines, so the cut-off
    // below is about 0.06 degrees. Heights play no part, and the y of the result follows the first
    // line only.
    const float det = da.x * db.z - da.z * db.x;
    if (std::fabs(det) < 1e-3f) {
        return false;
    }
    const float t = ((b.x - a.x) * db.z - (b.z - a.z) * db.x) / det;
    out = a + da * t;
    return true;
}

Vector3 Bezier(const Vector3& p0, const Vector3& c, const Vector3& p2, float t) {
    const float u = 1 - t;
    return p0 * (u * u) + c * (2 * u * t) + p2 * (t * t);
}

} // namespace

int RoadGraph::NodeIndex(const std::string& id) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The old graph is cleared before anything is read, so after a false return it holds only what was
// read up to the error.
bool RoadGraph::Parse(const std::string& text, std::string& error) {
    nodes_.clear();
    lanes_.clear();
    roads_.clear();
    JsonFileContext ctx("");
    Json doc;
    if (!ctx.ParseObject(text, doc)) {
        error = ctx.error();
        return false;
    }
    float laneWidth = 3.5f, speedLimit = 40;
    if (!ReadPositive(doc, "laneWidth", laneWidth, ctx) ||
        !ReadPositive(doc, "speedLimit", speedLimit, ctx)) {
        error = ctx.error();
        return false;
    }
    const Json* nodes = JsonMember(doc, "nodes");
    const Json* roads = JsonMember(doc, "roads");
    if (!nodes || !nodes->is_object() || !roads || !roads->is_array()) {
        error = "a road graph has \"nodes\" {id: [x, y, z]} and \"roads\" [...]";
        return false;
    }
    for (const auto& [id, position] : nodes->items()) {
        Node node;
        node.id = id;
        if (!ReadPoint(position, node.position, ctx)) {
            error = "node \"" + node.id + "\" is not [x, y, z]: " + ctx.error();
            return false;
        }
        nodes_.push_back(std::move(node));
    }
    for (size_t i = 0; i < roads->size(); ++i) {
        const Json& r = (*roads)[i];
        const std::string where = "road " + std::to_string(i) + ": ";
        const Json* fromName = JsonMember(r, "from");
        const Json* toName = JsonMember(r, "to");
        if (!fromName || !toName || !fromName->is_string() || !toName->is_string()) {
            error = where + "needs \"from\" and \"to\" node names";
            return false;
        }
        std::string fromId, toId;
        detail::JsonToString(fromId, *fromName, ctx);
        detail::JsonToString(toId, *toName, ctx);
        const int from = NodeIndex(fromId);
        const int to = NodeIndex(toId);
        if (from < 0 || to < 0) {
            error = where + "names a node that is not in \"nodes\"";
            return false;
        }
        // Also catches a road from a node to itself. AddLanes() normalizes the vector between the
        // ends, which needs a real length.
        if (Vector3::Distance(nodes_[from].position, nodes_[to].position) < 1) {
            error = where + "its two ends are the same place";
            return false;
        }
        int lanes = 1, back = 1;
        float width = laneWidth, limit = speedLimit;
        if (!ReadCount(r, "lanes", lanes, ctx) || !ReadCount(r, "backLanes", back, ctx) ||
            !ReadPositive(r, "laneWidth", width, ctx) ||
            !ReadPositive(r, "speedLimit", limit, ctx)) {
            error = where + ctx.error();
            return false;
        }
        if (lanes + back == 0) {
            error = where + "has no lanes";
            return false;
        }
        const int road = static_cast<int>(roads_.size());
        // The line between the nodes is the middle of the road, so the side with more lanes sets
        // the width for both: 2 lanes out, 1 back and a width of 3.5 give 14, not 10.5.
        const float carriageway = static_cast<float>(std::max(lanes, back) * 2) * width;
        roads_.push_back({from, to, carriageway});
        AddLanes(road, from, to, lanes, width, limit);
        // Swapping the ends reverses the direction and with it the right-hand side, so the
        // returning lanes land across the middle line.
        AddLanes(road, to, from, back, width, limit);
        nodes_[from].roadCount++;
        nodes_[to].roadCount++;
    }
    return true;
}

void RoadGraph::AddLanes(int road, int from, int to, int count, float width, float speedLimit) {
    const Vector3 a = nodes_[from].position, b = nodes_[to].position;
    const Vector3 right = RightOf((b - a).Normalized());
    for (int i = 0; i < count; ++i) {
        // Lane 0 lies next to the middle line. At a width of 3.5 the lane centres are 1.75, 5.25
        // and so on to the right of travel.
        const Vector3 offset = right * ((static_cast<float>(i) + 0.5f) * width);
        Lane lane;
        lane.from = from;
        lane.to = to;
        lane.start = a + offset;
        lane.end = b + offset;
        lane.speedLimit = speedLimit;
        lane.width = width;
        lane.road = road;
        const int index = static_cast<int>(lanes_.size());
        lanes_.push_back(lane);
        nodes_[from].lanesOut.push_back(index);
        nodes_[to].lanesIn.push_back(index);
    }
}

// Lanes of the arriving road are left out, so there is no U-turn while another road leads away.
// The result is still empty where a one-way road ends with no way out, and callers must allow for
// that.
std::vector<int> RoadGraph::NextLanes(int lane) const {
    const Lane& in = lanes_[lane];
    std::vector<int> next;
    for (int out : nodes_[in.to].lanesOut) {
        if (lanes_[out].road != in.road) {
            next.push_back(out);
        }
    }
    if (next.empty()) {
        // A dead end: turn round onto the road's other side.
        for (int out : nodes_[in.to].lanesOut) {
            next.push_back(out);
        }
    }
    return next;
}

// Returns -1 when no lane qualifies, with distance infinite and along left untouched. A heading of
// nearly zero accepts lanes of either direction; otherwise a lane more than 60 degrees off the
// heading is skipped, which keeps a car from being put on the oncoming side.
int RoadGraph::NearestLane(const Vector3& point, const Vector3& heading, float& distance,
                           float& along) const {
    int best = -1;
    distance = std::numeric_limits<float>::infinity();
    const bool anyWay = heading.SqrMagnitude() < 1e-6f;
    const Vector3 way = anyWay ? Vector3::zero() : heading.Normalized();
    for (size_t i = 0; i < lanes_.size(); ++i) {
        const Lane& lane = lanes_[i];
        const Vector3 dir = lane.direction();
        if (!anyWay && Vector3::Dot(dir, way) < 0.5f) {
            continue;
        }
        // Clamping measures to the lane's nearer end when the point lies before or beyond it, not
        // to the endless line through it.
        const float t = Mathf::Clamp(Vector3::Dot(point - lane.start, dir), 0.0f, lane.length());
        const float d = Vector3::Distance(point, lane.start + dir * t);
        if (d < distance) {
            distance = d;
            along = t;
            best = static_cast<int>(i);
        }
    }
    return best;
}

Vector3 RoadGraph::PointOnLane(int lane, float along) const {
    const Lane& l = lanes_[lane];
    return l.start + l.direction() * Mathf::Clamp(along, 0.0f, l.length());
}

// Gives steps + 1 points, from the place where the incoming lane is left to the place where the
// outgoing one is joined. steps is a divisor and must be at least 1.
std::vector<Vector3> RoadGraph::Turn(int fromLane, int toLane, float radius, int steps) const {
    const Lane& in = lanes_[fromLane];
    const Lane& out = lanes_[toLane];
    // Staying under half the length leaves room for a turn at each end of a short lane: with a
    // length of 20 and a radius of 12, each turn takes 9 and 2 stay straight.
    const float r1 = std::min(radius, in.length() * 0.45f);
    const float r2 = std::min(radius, out.length() * 0.45f);
    const Vector3 p0 = PointOnLane(fromLane, in.length() - r1);
    const Vector3 p2 = PointOnLane(toLane, r2);
    Vector3 corner;
    if (!CrossingOnGround(in.end, in.direction(), out.start, out.direction(), corner)) {
        // With the midpoint as control point the curve becomes a straight, evenly spaced line,
        // which suits lanes that carry straight on.
        corner = (p0 + p2) * 0.5f;
    }
    corner.y = (p0.y + p2.y) * 0.5f;
    std::vector<Vector3> points;
    for (int i = 0; i <= steps; ++i) {
        points.push_back(Bezier(p0, corner, p2, static_cast<float>(i) / static_cast<float>(steps)));
    }
    return points;
}

} // namespace cd
