#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "platform/desktop/FrameTargets.h"
#include "platform/desktop/ParticleRenderer.h"
#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/ShadowMap.h"
#include "platform/desktop/ShadowReach.h"
#include "platform/physics/Bounds.h"
#include "platform/render/Frustum.h"
#include "platform/runtime/Math.h"

namespace cd {

class Camera;
class Light;
class Material;
class MeshCache;
class MeshRenderer;
class Projector;
class TextureCache;
struct GpuMesh;
struct QualityLevel;

// Draws the 3D world of the running scene into the window's back buffer: every active mesh
// renderer seen by the enabled cameras (in camera depth order), lit by the sun (the first
// directional light) and up to four nearby lights, with the sky gradient and its sun, fog and
// the haze before the draw distance, the sun's shadow, the first projector's picture and the
// motion blur of the camera that carries one. The quality level in use decides the resolution
// scale, the draw distance, the shadow and the anti-aliasing, all read afresh each frame.
//
// Renderers outside a camera's frustum are skipped; renderers sharing a mesh and a material
// are drawn together, one instanced draw call for all of them (so a street of identical lamps
// costs one call, in the shadow pass and in the view).
class SceneRenderer {
public:
    SceneRenderer(MeshCache& meshes, TextureCache& textures)
        : meshes_(meshes), textures_(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    // Leaves the window's framebuffer bound with the world drawn over all of it.
    void Render(int windowWidth, int windowHeight);

    struct Counters {
        int drawn = 0;       // mesh renderers drawn in the views
        int culled = 0;      // mesh renderers outside a view or beyond its draw distance
        int drawCalls = 0;   // every draw call of the frame's 3D drawing, the shadow's included
        int shadowCalls = 0; // of which the shadow pass
    };
    const Counters& counters() const { return counters_; }

    // Per instance: the pose (16 floats) and the normals' matrix (9), as the shaders read them.
    static constexpr int kInstanceFloats = 25;

private:
    // One live renderer this frame, with what every pass needs of it worked out once.
    struct Entry {
        MeshRenderer* renderer;
        const GpuMesh* gpu;
        Material* material;
        Bounds bounds;
        std::array<float, kInstanceFloats> instance;
    };
    struct Item {
        const Entry* entry;
        float distance;
        bool projected;
    };
    // Consecutive instances in the instance buffer drawn by one call.
    struct Batch {
        const GpuMesh* gpu;
        const Material* material;
        bool projected;
        bool receiveShadows;
        size_t firstInstance;
        int count;
        float nearest;
    };
    struct View {
        const Camera* camera;
        glm::mat4 viewProj;
        Vector3 position;
        float farPlane;
        Frustum frustum;
    };

    void Prepare();
    std::vector<Camera*> CamerasInOrder() const;
    View MakeView(const Camera& camera, const QualityLevel& quality) const;
    void Collect(const View& view, std::vector<Item>& opaque, std::vector<Item>& transparent);
    std::vector<Batch> MakeBatches(std::vector<Item>& items, bool sortByKey);
    void UploadInstances();
    void BindInstances(const GpuMesh& gpu, size_t firstInstance, bool withNormals);
    void DrawShadows(const Light& sun, const std::vector<Camera*>& cameras,
                     const QualityLevel& quality);
    // True when the camera shows the sky behind the world (drawn after the opaque meshes).
    bool ClearFor(const Camera& camera, bool first);
    // The sky of the last pass: on where a camera showing the sky left the frame uncovered.
    void SetSkyUniforms(ShaderProgram& program, const Light* sun, bool on);
    void SetFrameUniforms(const View& view, const Light* sun, const QualityLevel& quality);
    void SetLocalLights(const Vector3& around, int count);
    void SetProjector();
    // The lit program for a batch: its shadow's taps (0, 1 or 2) and the projector's picture.
    ShaderProgram& Lit(int shadowTaps, bool projected);
    // `opaque`: the surfaces cover their pixels whatever their alpha.
    void DrawBatches(const std::vector<Batch>& batches, bool opaque);
    // `withSky`: put the sky behind the frame (a blurred frame has it already).
    void Present(unsigned texture, int windowWidth, int windowHeight, const Light* sun,
                 bool withSky);
    unsigned ApplyMotionBlur(const Camera& camera, unsigned frame, const Light* sun, bool& blurred);

    MeshCache& meshes_;
    TextureCache& textures_;
    // Built in variants (see ShaderSources.h): by shadow taps 0, 1, 2, each without and with
    // the projector.
    std::array<ShaderProgram, 6> lit_;
    ShaderProgram depth_;
    ShaderProgram blend_;   // the motion blur: the frame mixed with the previous one
    ShaderProgram present_; // the frame's copy to the window
    unsigned screenVao_ = 0;
    unsigned instanceBuffer_ = 0;
    FrameTargets targets_;
    ShadowMap shadows_;
    ShadowReach reach_;
    ParticleRenderer particles_;
    bool shadowsDrawn_ = false;
    int shadowTaps_ = 0; // 0 none, 1 hard, 2 soft
    bool blurPrimed_ = false;
    const Projector* projector_ = nullptr;
    Color hazeColor_;
    bool skyOn_ = false;
    glm::mat4 skyView_{1};
    std::vector<Entry> entries_;
    std::vector<float> instanceData_;
    Counters counters_;
};

} // namespace cd
