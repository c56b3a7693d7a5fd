#pragma once

#include <string>
#include <vector>

#include "platform/desktop/FrameTargets.h"
#include "platform/desktop/Mat4.h"
#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/ShadowMap.h"

namespace cd {

class Camera;
class Light;
class Material;
class MeshCache;
class MeshRenderer;
class Projector;
class TextureCache;
struct QualityLevel;

// Draws the 3D world of the running scene into the window's back buffer: every active mesh
// renderer seen by the enabled cameras (in camera depth order), lit by the sun (the first
// directional light) and up to four nearby lights, with the sky gradient, fog, the sun's
// shadow, the first projector's picture and the motion blur of the camera that carries one.
// The quality level in use decides the resolution scale, the draw distance, the shadow and
// the anti-aliasing, all read afresh each frame.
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
        int drawn = 0;
        int culled = 0;
    };
    const Counters& counters() const { return counters_; }

private:
    struct Item {
        MeshRenderer* renderer;
        Material* material;
        Mat4 model;
        float distance;
    };
    struct View {
        const Camera* camera;
        Mat4 viewProj;
        Vector3 position;
        float farPlane;
    };

    std::vector<Camera*> CamerasInOrder() const;
    View MakeView(const Camera& camera, const QualityLevel& quality) const;
    void Collect(const View& view, std::vector<Item>& opaque, std::vector<Item>& transparent);
    void DrawShadows(const Light& sun, const Camera& camera, const QualityLevel& quality);
    void ClearFor(const Camera& camera, const View& view, bool first);
    void DrawSky(const View& view);
    void SetFrameUniforms(const View& view, const Light* sun, const QualityLevel& quality);
    void SetLocalLights(const Vector3& around, int count);
    void SetProjector();
    void DrawItems(const std::vector<Item>& items);
    void Present(unsigned texture, int windowWidth, int windowHeight);
    unsigned ApplyMotionBlur(const Camera& camera, unsigned frame);

    MeshCache& meshes_;
    TextureCache& textures_;
    ShaderProgram lit_;
    ShaderProgram depth_;
    ShaderProgram sky_;
    ShaderProgram blend_;
    unsigned screenVao_ = 0;
    FrameTargets targets_;
    ShadowMap shadows_;
    bool shadowsDrawn_ = false;
    int shadowTaps_ = 0; // 0 none, 1 hard, 9 soft
    bool blurPrimed_ = false;
    const Projector* projector_ = nullptr;
    Counters counters_;
};

} // namespace cd
