/*
 * Scenario commands that work the screen by pointer and check materials, textures, painted texels
 * and sound. Input commands turn a place into pixels, feed InputFeed and step frames so that the
 * game handles each change before the next one. Colour checks find a material through MaterialOf,
 * while both texel checks end in CheckTexel, one with texture coordinates from the line and the
 * other with coordinates found by casting a ray from the main camera. Handlers return an empty
 * string on success and otherwise a message, often with the actual value.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/ScenarioRunner.h"
#include "platform/audio/AudioSource.h"
#include "platform/decals/DecalPainter.h"
#include "platform/input/InputFeed.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Projector.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

// Screen fractions, 0 0 at the top left, to pixels from the bottom left.
Vector2 ToPixels(double fx, double fy) {
    // On a screen 800 pixels high, a fraction of 0.25 from the top becomes (1 - 0.25) * 800 = 600
    // from the bottom.
    return {static_cast<float>(fx * Screen::width()),
            static_cast<float>((1.0 - fy) * Screen::height())};
}

bool ParsePoint(const Line& l, size_t first, Vector2& out) {
    double x = 0, y = 0;
    // The size is tested before the arguments are read. `out` is written only when both numbers
    // parse.
    if (l.args.size() < first + 2 || !scenario::ParseDouble(l.args[first], x) ||
        !scenario::ParseDouble(l.args[first + 1], y)) {
        return false;
    }
    out = ToPixels(x, y);
    return true;
}

std::string ByteText(const Color& c) {
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 gives 128.
    auto b = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    return b(c.r) + " " + b(c.g) + " " + b(c.b) + " " + b(c.a);
}

ScenarioCommand pointer("pointer", [](ScenarioRunner& r, const Line& l) -> std::string {
    Vector2 at;
    if (l.args.size() != 3 || !ParsePoint(l, 1, at) ||
        (l.args[0] != "down" && l.args[0] != "move" && l.args[0] != "up")) {
        return "usage: pointer down|move|up X Y";
    }
    // The pointer moves before the button changes, so a press or release happens at the new point.
    InputFeed::MouseMove(at);
    if (l.args[0] != "move") {
        // "down" leaves the button pressed, so a gesture can be spread over several lines and ends
        // with "up".
        InputFeed::MouseButton(0, l.args[0] == "down");
    }
    r.StepFrames(1);
    return "";
});

ScenarioCommand drag("drag", [](ScenarioRunner& r, const Line& l) -> std::string {
    Vector2 from, to;
    double seconds = 0;
    if (l.args.size() != 5 || !ParsePoint(l, 0, from) || !ParsePoint(l, 2, to) ||
        !scenario::ParseDouble(l.args[4], seconds) || seconds < 0) {
        return "usage: drag X1 Y1 X2 Y2 SECONDS";
    }
    InputFeed::MouseMove(from);
    InputFeed::MouseButton(0, true);
    // The press gets a frame of its own at the starting point before any movement.
    r.StepFrames(1);
    // Half a second at 0.02 s a frame makes 25 moves, and the press and release add one frame
    // each. Zero seconds still makes one move, so the pointer gets to the end.
    int frames = std::max(1, static_cast<int>(std::lround(seconds / r.FrameDelta())));
    for (int i = 1; i <= frames; ++i) {
        // Counting from 1 makes the last t exactly 1, so the release happens at the end point.
        float t = static_cast<float>(i) / frames;
        InputFeed::MouseMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        r.StepFrames(1);
    }
    InputFeed::MouseButton(0, false);
    r.StepFrames(1);
    return "";
});

ScenarioCommand scroll("scroll", [](ScenarioRunner& r, const Line& l) -> std::string {
    double notches = 0;
    if (l.args.size() != 1 || !scenario::ParseDouble(l.args[0], notches)) {
        return "usage: scroll V";
    }
    InputFeed::MouseWheel(static_cast<float>(notches));
    r.StepFrames(1);
    return "";
});

// Where a target is on screen: a widget's rectangle centre, or a scene object's position as
// the main camera sees it.
bool ScreenPointOf(GameObject* object, Vector2& out, std::string& error) {
    if (object->GetComponent<RectTransform>()) {
        out = RectTransform::ScreenRectOf(*object).center();
    } else {
        Camera* main = Camera::main();
        if (!main) {
            error = "no main camera to see " + object->Path() + " through";
            return false;
        }
        Vector3 p = main->WorldToScreenPoint(object->transform().position());
        // A point behind the camera can still project to coordinates within the screen, so depth
        // has to be checked before x and y are used.
        if (p.z <= 0) {
            error = object->Path() + " is behind the main camera";
            return false;
        }
        out = {p.x, p.y};
    }
    // The right and top limits are excluded: on a screen 1280 wide, x may be 0 but not 1280. `out`
    // is already written when this fails, so callers must go by the return value.
    if (out.x < 0 || out.y < 0 || out.x >= Screen::width() || out.y >= Screen::height()) {
        error = object->Path() + " is off screen";
        return false;
    }
    return true;
}

ScenarioCommand tap("tap", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "tap TARGET"); !e.empty()) {
        return e;
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    Vector2 at;
    if (!ScreenPointOf(object, at, error)) {
        return error;
    }
    InputFeed::MouseMove(at);
    InputFeed::MouseButton(0, true);
    // Press and release fall in separate frames; both in one frame could leave the game seeing no
    // press at all.
    r.StepFrames(1);
    InputFeed::MouseButton(0, false);
    r.StepFrames(1);
    return "";
});

ScenarioCommand selectWidget("select", [](ScenarioRunner& r, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "select TARGET|none"); !e.empty()) {
        return e;
    }
    EventSystem* events = EventSystem::current();
    if (!events) {
        return "no EventSystem is active";
    }
    // The word is handled before the object lookup, so "none" always clears the selection.
    if (l.args[0] == "none") {
        events->SetSelectedGameObject(nullptr);
        return "";
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    events->SetSelectedGameObject(object);
    return "";
});

// The material a target stands for: a renderer's (or projector's) first material, or a
// material field ("ColorChanger.BodyMat").
std::shared_ptr<Material> MaterialOf(ScenarioRunner& r, const std::string& target,
                                     std::string& error) {
    std::string head, rest;
    // A target with a part after its head is read as a field; anything else falls through to the
    // object lookup below.
    if (ScenarioRunner::SplitTarget(target, head, rest) && !rest.empty()) {
        auto value = r.FindField(target, error);
        if (!value) {
            return nullptr;
        }
        // The cast below is valid only for exactly this type, since the field arrives as an
        // untyped pointer.
        if (value->type != &ValueTypeOf<std::shared_ptr<Material>>()) {
            error = target + " is not a material";
            return nullptr;
        }
        // The field may hold no material. The result is then null with `error` empty, which
        // callers report as "has no material".
        return *static_cast<std::shared_ptr<Material>*>(value->ptr);
    }
    GameObject* object = r.FindObject(target, error);
    if (!object) {
        return nullptr;
    }
    // A renderer takes precedence when the object also has a projector.
    if (auto* renderer = object->GetComponent<MeshRenderer>()) {
        return renderer->sharedMaterial();
    }
    if (auto* projector = object->GetComponent<Projector>()) {
        return projector->material;
    }
    error = target + " has no renderer or projector";
    return nullptr;
}

ScenarioCommand
    expectMaterial("expect-material", [](ScenarioRunner& r, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 5, "expect-material TARGET R G B A"); !e.empty()) {
            return e;
        }
        std::string error;
        auto material = MaterialOf(r, l.args[0], error);
        if (!material) {
            return error.empty() ? l.args[0] + " has no material" : error;
        }
        std::string actual = ByteText(material->color());
        // The comparison is between texts, so the arguments must be plain whole numbers as
        // ByteText writes them: "255 0 0 255" matches, while "255.0" would not.
        std::string expected = l.args[1] + " " + l.args[2] + " " + l.args[3] + " " + l.args[4];
        return actual == expected ? "" : "actual colour " + actual;
    });

ScenarioCommand
    expectTexture("expect-texture", [](ScenarioRunner& r, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 2, "expect-texture TARGET \"NAME\"|none"); !e.empty()) {
            return e;
        }
        std::string error;
        auto material = MaterialOf(r, l.args[0], error);
        if (!material) {
            return error.empty() ? l.args[0] + " has no material" : error;
        }
        auto texture = material->mainTexture();
        // A material without a texture compares as "none".
        std::string actual = texture ? texture->name() : "none";
        return actual == l.args[1] ? "" : "actual texture \"" + actual + "\"";
    });

// The painted texel of a renderer at texture coordinates u, v, checked channel by channel.
std::string CheckTexel(const std::string& target, MeshRenderer& renderer, double u, double v,
                       const int channel[4], double tolerance) {
    auto texture = DecalPainter::PaintedTexture(renderer);
    if (!texture) {
        return target + " has no painted texture";
    }
    // With a width of 256, u = 0.5 gives texel 128, and u = 1 gives 256, which is cut to the last
    // one, 255. Negative coordinates are raised to 0 when the texel is read.
    int x = std::min(texture->width() - 1, static_cast<int>(u * texture->width()));
    int y = std::min(texture->height() - 1, static_cast<int>(v * texture->height()));
    Color c = texture->GetPixel(std::max(0, x), std::max(0, y));
    float actual[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        // The unrounded channel is compared on the 0 to 255 scale: for 200 with tolerance 2,
        // values from 198 to 202 pass. The message shows rounded values.
        if (std::fabs(actual[i] * 255 - channel[i]) > tolerance) {
            return "actual texel " + ByteText(c);
        }
    }
    return "";
}

// R G B A TOLERANCE from argument `first` on.
bool ParseTexelExpectation(const Line& l, size_t first, int channel[4], double& tolerance) {
    // Reads five arguments without checking the count, so callers must test the line's size first.
    for (size_t i = 0; i < 4; ++i) {
        if (!scenario::ParseInt(l.args[first + i], channel[i])) {
            return false;
        }
    }
    return scenario::ParseDouble(l.args[first + 4], tolerance);
}

ScenarioCommand expectTexel("expect-texel", [](ScenarioRunner& r, const Line& l) -> std::string {
    double u = 0, v = 0, tolerance = 0;
    int channel[4];
    if (l.args.size() != 8 || !scenario::ParseDouble(l.args[1], u) ||
        !scenario::ParseDouble(l.args[2], v) || !ParseTexelExpectation(l, 3, channel, tolerance)) {
        return "usage: expect-texel TARGET U V R G B A TOLERANCE";
    }
    std::string error;
    GameObject* object = r.FindObject(l.args[0], error);
    if (!object) {
        return error;
    }
    auto* renderer = object->GetComponent<MeshRenderer>();
    if (!renderer) {
        return l.args[0] + " has no renderer";
    }
    return CheckTexel(l.args[0], *renderer, u, v, channel, tolerance);
});

// Where the main camera's line of sight through a point first meets a renderer's mesh: the
// texture coordinates there.
std::optional<Vector2> TextureCoordinatesSeenAt(MeshRenderer& renderer, const Vector3& point) {
    Camera* camera = Camera::main();
    const Mesh* mesh = renderer.mesh.get();
    // Positions and texture coordinates are read with the same index below, so there must be one
    // pair for each vertex.
    if (!camera || !mesh || mesh->uv.size() != mesh->vertices.size()) {
        return std::nullopt;
    }
    const Vector3 origin = camera->transform().position();
    // With a direction of length 1, t below is the distance from the camera. The point only sets
    // the direction: the mesh may be hit in front of it or beyond it, and other objects in between
    // are not considered.
    const Vector3 direction = (point - origin).Normalized();
    const Transform& frame = renderer.transform();
    float nearest = std::numeric_limits<float>::max();
    std::optional<Vector2> found;
    // Three indices make a triangle; the bound skips an incomplete group at the end.
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int k[3] = {mesh->triangles[i], mesh->triangles[i + 1], mesh->triangles[i + 2]};
        // Corners are taken to world space, where the ray is, so the object's position, rotation
        // and scale are accounted for.
        const Vector3 a = frame.TransformPoint(mesh->vertices[k[0]]);
        const Vector3 e1 = frame.TransformPoint(mesh->vertices[k[1]]) - a;
        const Vector3 e2 = frame.TransformPoint(mesh->vertices[k[2]]) - a;
        // This is the Möller–Trumbore ray and triangle test. A determinant near zero means that
        // the ray runs along the triangle's plane; its sign is not tested, so triangles facing
        // away count too.
        const Vector3 p = Vector3::Cross(direction, e2);
        const float det = Vector3::Dot(e1, p);
        if (std::fabs(det) < 1e-9f) {
            continue;
        }
        const Vector3 s = origin - a;
        // w1 and w2 are the weights of the second and third corners, and the first corner has what
        // remains of 1.
        const float w1 = Vector3::Dot(s, p) / det;
        const Vector3 q = Vector3::Cross(s, e1);
        const float w2 = Vector3::Dot(direction, q) / det;
        const float t = Vector3::Dot(e2, q) / det;
        // Drops hits outside the triangle, behind the camera, or no nearer than the best so far,
        // so the order of triangles does not decide which surface is seen.
        if (w1 < 0 || w2 < 0 || w1 + w2 > 1 || t <= 0 || t >= nearest) {
            continue;
        }
        nearest = t;
        const Vector2 &ua = mesh->uv[k[0]], &ub = mesh->uv[k[1]], &uc = mesh->uv[k[2]];
        // Blends the corners' coordinates by weight: with (0, 0), (1, 0) and (0, 1), w1 = 0.25 and
        // w2 = 0.5 give (0.25, 0.5).
        found = Vector2{ua.x + (ub.x - ua.x) * w1 + (uc.x - ua.x) * w2,
                        ua.y + (ub.y - ua.y) * w1 + (uc.y - ua.y) * w2};
    }
    return found;
}

// The painted texel of TARGET where the main camera sees it through MARK's position: checks
// what a player sees painted at a place, whatever the model's texture layout.
ScenarioCommand
    expectTexelUnder("expect-texel-under", [](ScenarioRunner& r, const Line& l) -> std::string {
        double tolerance = 0;
        int channel[4];
        if (l.args.size() != 7 || !ParseTexelExpectation(l, 2, channel, tolerance)) {
            return "usage: expect-texel-under TARGET MARK R G B A TOLERANCE";
        }
        std::string error;
        GameObject* object = r.FindObject(l.args[0], error);
        // The mark is looked up only if the target was found, so one null test covers both and
        // `error` keeps the first failure.
        GameObject* mark = object ? r.FindObject(l.args[1], error) : nullptr;
        if (!mark) {
            return error;
        }
        auto* renderer = object->GetComponent<MeshRenderer>();
        if (!renderer) {
            return l.args[0] + " has no renderer";
        }
        auto uv = TextureCoordinatesSeenAt(*renderer, mark->transform().position());
        if (!uv) {
            return "the main camera does not see " + l.args[0] + " through " + l.args[1];
        }
        return CheckTexel(l.args[0], *renderer, uv->x, uv->y, channel, tolerance);
    });

ScenarioCommand
    expectPlaying("expect-playing", [](ScenarioRunner& r, const Line& l) -> std::string {
        bool expected = false;
        if (l.args.size() != 2 || !scenario::ParseBool(l.args[1], expected)) {
            return "usage: expect-playing TARGET true|false";
        }
        std::string error;
        GameObject* object = r.FindObject(l.args[0], error);
        if (!object) {
            return error;
        }
        auto* source = object->GetComponent<AudioSource>();
        if (!source) {
            return l.args[0] + " has no audio source";
        }
        // There are only two states, so on a mismatch the actual one is the opposite of what was
        // expected.
        return source->isPlaying() == expected
                   ? ""
                   : std::string("actual: ") + (expected ? "silent" : "playing");
    });

} // namespace
} // namespace cd
