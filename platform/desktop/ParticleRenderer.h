#pragma once

#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "platform/desktop/ShaderProgram.h"

namespace cd {

class Camera;
struct Frustum;

// Draws the live particles of every shown `ParticleSystem` a camera sees: each one a disc
// facing the camera, `size` metres across (never less than a pixel or two, so far sparks do
// not flicker away), bright in the middle and soft to its rim, in its colour with its alpha as
// opacity. The light adds up over what is behind it (depth-tested against the world, but
// writing no depth, so sparks never hide each other), and dims the sky behind it a little, so
// bursts keep their colours against a bright day sky.
//
// One draw call per system: every particle of the frame goes to the GPU in one streamed
// buffer, each system's run drawn instanced.
class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool Init(std::string& error);
    // Into the bound target, after the world's surfaces; returns the draw calls it made.
    // `targetHeight` is the picture's height in pixels.
    int Draw(const Camera& camera, const glm::mat4& viewProj, const Frustum& frustum,
             int targetHeight);

    // Per particle: the centre and size, then the colour.
    static constexpr int kParticleFloats = 8;

private:
    struct Run {
        size_t first;
        int count;
    };

    void Gather(const Camera& camera, const Frustum& frustum);

    ShaderProgram program_;
    unsigned vertexArray_ = 0;
    unsigned buffer_ = 0;
    std::vector<float> data_;
    std::vector<Run> runs_;
};

} // namespace cd
