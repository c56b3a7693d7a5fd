/*
 * Turns JSON text into polylines and maps a distance in metres to a point on one. Length and
 * PointAt work from the points alone, or from the running sums stored by Measure while their
 * number equals the number of pieces. A point moved without changing that number goes unnoticed,
 * so Measure has to be called again after such an edit.
 */
#include "platform/pedestrians/SidewalkPaths.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/JsonFile.h"

namespace cd {

// Five points make four pieces when open and five as a loop, the last one leading back to the
// first point. Two points make one piece either way.
size_t SidewalkPath::Pieces() const {
    const size_t count = points.size();
    return count < 2 ? 0 : loop && count > 2 ? count : count - 1;
}

void SidewalkPath::Measure() {
    measuredEnds.clear();
    float length = 0;
    for (size_t i = 0, pieces = Pieces(); i < pieces; ++i) {
        length += Vector3::Distance(points[i], points[(i + 1) % points.size()]);
        measuredEnds.push_back(length);
    }
}

float SidewalkPath::Length() const {
    if (Measured()) {
        return measuredEnds.back();
    }
    float length = 0;
    for (size_t i = 0, pieces = Pieces(); i < pieces; ++i) {
        length += Vector3::Distance(points[i], points[(i + 1) % points.size()]);
    }
    return length;
}

Vector3 SidewalkPath::PointAt(float along, Vector3* direction) const {
    const float length = Length();
    along = loop ? Mathf::Repeat(along, length) : Mathf::Clamp(along, 0.0f, length);
    const size_t count = points.size();
    const size_t segments = Pieces();
    size_t first = 0;
    // With ends at 3, 7 and 12, a distance of 8 finds index 2 and becomes 8 - 7 = 1 m into that
    // piece. Exactly 7 finds index 1, the same piece the unmeasured scan would choose.
    if (Measured()) {
        // Straight to the piece that holds the point.
        first = size_t(std::lower_bound(measuredEnds.begin(), measuredEnds.end(), along) -
                       measuredEnds.begin());
        // A distance rounded past the last end would otherwise give an index beyond the last
        // piece.
        first = std::min(first, segments - 1);
        along -= first > 0 ? measuredEnds[first - 1] : 0;
    }
    for (size_t i = first; i < segments; ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[(i + 1) % count];
        const float piece = Vector3::Distance(a, b);
        if (along <= piece || i + 1 == segments) {
            if (direction) {
                *direction = (b - a).Normalized();
            }
            // Two equal points make a piece of no length, which would divide by zero.
            return piece > 0 ? Vector3::Lerp(a, b, Mathf::Clamp01(along / piece)) : a;
        }
        along -= piece;
    }
    // Reached only when there are no pieces; the path must still have one point.
    return points.front();
}

// After a failure, the paths read before the bad one remain in the list, so the return value
// decides whether it can be used.
bool SidewalkPaths::Parse(const std::string& text, std::string& error) {
    paths.clear();
    JsonFileContext ctx("");
    Json doc;
    const Json* list = ctx.ParseObject(text, doc) ? JsonMember(doc, "paths") : nullptr;
    if (!list || !list->is_array()) {
        error = ctx.failed() ? ctx.error() + "; " : "";
        error += "sidewalk paths are {\"paths\": [{\"points\": [[x, y, z], ...]}, ...]}";
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& p = (*list)[i];
        const std::string where = "path " + std::to_string(i) + ": ";
        const Json* points = JsonMember(p, "points");
        if (!points || !points->is_array() || points->size() < 2) {
            error = where + "needs \"points\", two or more";
            return false;
        }
        SidewalkPath path;
        for (const Json& point : *points) {
            Vector3 v;
            detail::JsonToVector3(v, point, ctx);
            if (ctx.failed()) {
                error = where + "a point is not [x, y, z]: " + ctx.error();
                return false;
            }
            path.points.push_back(v);
        }
        if (const Json* loop = JsonMember(p, "loop")) {
            if (!loop->is_boolean()) {
                error = where + "\"loop\" is true or false";
                return false;
            }
            detail::JsonToBool(path.loop, *loop, ctx);
        }
        // This also keeps the length above zero, which wrapping the distance on a loop needs.
        if (path.Length() < 0.5f) {
            error = where + "is shorter than half a metre";
            return false;
        }
        paths.push_back(std::move(path));
    }
    return true;
}

float SidewalkPaths::TotalLength() const {
    float total = 0;
    for (const SidewalkPath& p : paths) {
        total += p.Length();
    }
    return total;
}

} // namespace cd
