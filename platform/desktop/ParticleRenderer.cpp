#include "platform/desktop/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/GlHeaders.h"
#include "platform/physics/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/ParticleSystem.h"

namespace cd {
namespace {

// A spark is never drawn smaller than this many pixels across its radius: smaller ones would
// flicker between pixels as they fly.
constexpr float kMinRadiusPixels = 1.5f;
// How much a fully opaque spark's middle hides of the sky behind it.
constexpr float kSkyCover = 0.55f;
// Sparks closer to the camera than the first figure (metres) are not drawn; they come to full
// strength over the second.
constexpr float kNearFade[2] = {1.0f, 4.0f};

// The four corners of a disc's square come from the vertex's number, so the only vertex data
// are the particles themselves, one per instance.
const char* const kParticleVertex = R"(
layout(location = 0) in vec4 iCentre; // xyz, size
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uRight;
uniform vec3 uUp;
// One pixel's width in metres at distance d: uPixel.x * d + uPixel.y.
uniform vec2 uPixel;
uniform float uMinRadiusPixels;
// From uNearFade.x metres away over uNearFade.y more, sparks come to full strength.
uniform vec2 uNearFade;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    float d = length(iCentre.xyz - uCameraPos);
    float radius = max(iCentre.w * 0.5, uMinRadiusPixels * (uPixel.x * d + uPixel.y));
    vec3 world = iCentre.xyz + (uRight * corner.x + uUp * corner.y) * radius;
    vCorner = corner;
    // Sparks fade out as they reach the camera instead of filling the view with a flat disc.
    float nearFade = clamp((d - uNearFade.x) / uNearFade.y, 0.0, 1.0);
    vColor = vec4(iColor.rgb, iColor.a * nearFade);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// A hot white middle inside a soft glow of the particle's colour, fading to nothing at the rim.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform float uSkyCover;
layout(location = 0) out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) {
        discard;
    }
    float glow = (1.0 - r2) * (1.0 - r2);
    float core = exp(-r2 * 10.0);
    float strength = vColor.a;
    vec3 light = (vColor.rgb * (0.7 * glow + 0.6 * core) + vec3(0.2 * core)) * strength;
    fragColor = vec4(light, strength * glow * uSkyCover);
}
)";

} // namespace

ParticleRenderer::~ParticleRenderer() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &buffer_);
}

bool ParticleRenderer::Init(std::string& error) {
    if (!program_.Build("particle", kParticleVertex, kParticleFragment, error)) {
        return false;
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    return true;
}

void ParticleRenderer::Gather(const Camera& camera, const Frustum& frustum) {
    data_.clear();
    runs_.clear();
    for (const ParticleSystem* system : ParticleSystem::allShown()) {
        if (system->particles().empty() ||
            !(camera.cullingMask & (1 << system->gameObject()->layer()))) {
            continue;
        }
        const size_t first = data_.size() / kParticleFloats;
        Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const ParticleSystem::Particle& p : system->particles()) {
            const Vector3 at = system->WorldPosition(p);
            const float r = p.size * 0.5f;
            lo = {std::min(lo.x, at.x - r), std::min(lo.y, at.y - r), std::min(lo.z, at.z - r)};
            hi = {std::max(hi.x, at.x + r), std::max(hi.y, at.y + r), std::max(hi.z, at.z + r)};
            const float values[kParticleFloats] = {at.x,      at.y,      at.z,      p.size,
                                                   p.color.r, p.color.g, p.color.b, p.color.a};
            data_.insert(data_.end(), values, values + kParticleFloats);
        }
        if (!frustum.Intersects(Bounds::FromMinMax(lo, hi))) {
            data_.resize(first * kParticleFloats);
            continue;
        }
        runs_.push_back({first, static_cast<int>(system->particles().size())});
    }
}

int ParticleRenderer::Draw(const Camera& camera, const glm::mat4& viewProj, const Frustum& frustum,
                           int targetHeight) {
    Gather(camera, frustum);
    if (runs_.empty()) {
        return 0;
    }
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // A fresh store each frame: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.size() * sizeof(float)),
                 data_.data(), GL_STREAM_DRAW);

    program_.Use();
    const Transform& eye = camera.transform();
    const Vector3 position = eye.position(), right = eye.right(), up = eye.up();
    const float height = static_cast<float>(std::max(1, targetHeight));
    const float perMetre =
        camera.orthographic ? 0 : 2 * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad) / height;
    const float constant = camera.orthographic ? 2 * camera.orthographicSize / height : 0;
    glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(program_.Uniform("uCameraPos"), position.x, position.y, position.z);
    glUniform3f(program_.Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(program_.Uniform("uUp"), up.x, up.y, up.z);
    glUniform2f(program_.Uniform("uPixel"), perMetre, constant);
    glUniform1f(program_.Uniform("uMinRadiusPixels"), kMinRadiusPixels);
    glUniform1f(program_.Uniform("uSkyCover"), kSkyCover);
    glUniform2f(program_.Uniform("uNearFade"), kNearFade[0], kNearFade[1]);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Light adds up; coverage builds as glass does, so the sky goes a little behind a spark.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const GLsizei stride = kParticleFloats * sizeof(float);
    for (int location : {0, 1}) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    for (const Run& run : runs_) {
        const size_t base = run.first * stride;
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return static_cast<int>(runs_.size());
}

} // namespace cd
