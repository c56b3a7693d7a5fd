#include "platform/pedestrians/SidewalkPaths.h"

#include <cmath>

#include "platform/runtime/JsonFile.h"

namespace cd {

float SidewalkPath::Length() const {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += Vector3::Distance(points[i - 1], points[i]);
    }
    if (loop && points.size() > 2) {
        length += Vector3::Distance(points.back(), points.front());
    }
    return length;
}

Vector3 SidewalkPath::PointAt(float along, Vector3* direction) const {
    const float length = Length();
    along = loop ? Mathf::Repeat(along, length) : Mathf::Clamp(along, 0.0f, length);
    const size_t count = points.size();
    const size_t segments = loop && count > 2 ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[(i + 1) % count];
        const float piece = Vector3::Distance(a, b);
        if (along <= piece || i + 1 == segments) {
            if (direction) {
                *direction = (b - a).Normalized();
            }
            return piece > 0 ? Vector3::Lerp(a, b, Mathf::Clamp01(along / piece)) : a;
        }
        along -= piece;
    }
    return points.front();
}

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
