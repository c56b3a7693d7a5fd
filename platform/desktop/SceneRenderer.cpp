#include "platform/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/GlHeaders.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/ShaderSources.h"
#include "platform/desktop/TextureCache.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MotionBlur.h"
#include "platform/render/Projector.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

constexpr int kMaxLocalLights = 4;
// How much of the sky's and the ground's colour reaches surfaces facing them.
constexpr float kSkyBounce = 0.35f;
constexpr float kGroundBounce = 0.2f;
constexpr int kMainTextureUnit = 0;
constexpr int kShadowUnit = 1;
constexpr int kProjectorUnit = 2;

Mat4 WorldMatrix(const Transform& t) {
    Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

const std::shared_ptr<Material>& DefaultMaterial() {
    static std::shared_ptr<Material> material = [] {
        auto m = Material::Create("Default");
        m->set_color(Color::FromBytes(200, 200, 200));
        return m;
    }();
    return material;
}

bool IsTransparent(const Material& m) {
    return m.shader.find("Transparent") != std::string::npos ||
           m.shader.find("Fade") != std::string::npos ||
           (m.HasProperty("_Color") && m.color().a < 0.999f);
}

Color MainColor(const Material& m) {
    return m.HasProperty("_Color") ? m.color() : Color::white();
}

void SetColor3(int location, const Color& c, float scale = 1) {
    glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

template <class T> std::vector<T*> LiveComponents() {
    std::vector<T*> out;
    if (!Runtime::Exists()) {
        return out;
    }
    for (Component* c : Runtime::Current().FindComponents(T::StaticType(), false)) {
        if (c->isActiveAndEnabled()) {
            out.push_back(static_cast<T*>(c));
        }
    }
    return out;
}

float DistanceToBox(const Vector3& p, const Bounds& box) {
    Vector3 d = p - box.center;
    Vector3 outside{std::max(std::fabs(d.x) - box.extents.x, 0.0f),
                    std::max(std::fabs(d.y) - box.extents.y, 0.0f),
                    std::max(std::fabs(d.z) - box.extents.z, 0.0f)};
    return outside.Magnitude();
}

// The lit shader's fog switch: 0 off, 1 linear, 2 exponential, 3 exponential squared.
int FogModeCode() {
    if (!RenderSettings::fog) {
        return 0;
    }
    switch (RenderSettings::fogMode) {
    case FogMode::Linear:
        return 1;
    case FogMode::Exponential:
        return 2;
    default:
        return 3;
    }
}

} // namespace

SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(1, &screenVao_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment, error) ||
        !depth_.Build("shadow", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !sky_.Build("sky", shaders::kScreenVertex, shaders::kSkyFragment, error) ||
        !blend_.Build("blend", shaders::kScreenVertex, shaders::kBlendFragment, error)) {
        return false;
    }
    // Core profile draws need a vertex array even when the vertices come from gl_VertexID.
    glGenVertexArrays(1, &screenVao_);
    shadows_.Ensure(1024);
    return true;
}

std::vector<Camera*> SceneRenderer::CamerasInOrder() const {
    std::vector<Camera*> cameras;
    for (Camera* camera : Camera::allCameras()) {
        if (camera->isActiveAndEnabled()) {
            cameras.push_back(camera);
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

SceneRenderer::View SceneRenderer::MakeView(const Camera& camera,
                                            const QualityLevel& quality) const {
    float farPlane =
        std::min(camera.farClipPlane, std::max(quality.drawDistance, camera.nearClipPlane * 2));
    float aspect =
        static_cast<float>(targets_.width()) / static_cast<float>(std::max(1, targets_.height()));
    Mat4 projection =
        camera.orthographic
            ? Mat4::Orthographic(camera.orthographicSize * aspect, camera.orthographicSize,
                                 camera.nearClipPlane, farPlane)
            : Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane, farPlane);
    return {&camera, projection * Mat4(camera.ViewMatrix()), camera.transform().position(),
            farPlane};
}

void SceneRenderer::Collect(const View& view, std::vector<Item>& opaque,
                            std::vector<Item>& transparent) {
    for (MeshRenderer* renderer : LiveComponents<MeshRenderer>()) {
        if (!renderer->mesh ||
            !(view.camera->cullingMask & (1 << renderer->gameObject()->layer()))) {
            continue;
        }
        Bounds box = renderer->bounds();
        float distance = DistanceToBox(view.position, box);
        if (distance > view.farPlane || !view.camera->IsVisible(box)) {
            ++counters_.culled;
            continue;
        }
        Material* material = renderer->sharedMaterials.empty() || !renderer->sharedMaterials[0]
                                 ? DefaultMaterial().get()
                                 : renderer->sharedMaterials[0].get();
        Item item{renderer, material, WorldMatrix(renderer->transform()), distance};
        (IsTransparent(*material) ? transparent : opaque).push_back(item);
    }
    // Near to far saves shading hidden pixels; see-through surfaces blend far to near.
    std::sort(opaque.begin(), opaque.end(),
              [](const Item& a, const Item& b) { return a.distance < b.distance; });
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

void SceneRenderer::DrawShadows(const Light& sun, const Camera& camera,
                                const QualityLevel& quality) {
    shadows_.Ensure(quality.shadowDistance >= 100 ? 2048 : 1024);
    shadows_.Begin(sun, camera, quality.shadowDistance);
    depth_.Use();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    int location = depth_.Uniform("uLightModelViewProj");
    Vector3 eye = camera.transform().position();
    for (MeshRenderer* renderer : LiveComponents<MeshRenderer>()) {
        if (!renderer->castShadows || !renderer->mesh ||
            DistanceToBox(eye, renderer->bounds()) > quality.shadowDistance * 1.5f) {
            continue;
        }
        const GpuMesh* gpu = meshes_.Get(renderer->mesh);
        if (!gpu) {
            continue;
        }
        Mat4 mvp = shadows_.lightViewProj() * WorldMatrix(renderer->transform());
        glUniformMatrix4fv(location, 1, GL_FALSE, mvp.data());
        glBindVertexArray(gpu->vertexArray);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadows_.End();
}

void SceneRenderer::Render(int windowWidth, int windowHeight) {
    counters_ = {};
    std::vector<Camera*> cameras = CamerasInOrder();
    if (cameras.empty()) {
        // Screens made of widgets only: the widgets cover what is here.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glClearColor(0.05f, 0.07f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        blurPrimed_ = false;
        return;
    }
    const QualityLevel& quality = QualitySettings::current();
    int width = std::max(1, static_cast<int>(std::lround(windowWidth * quality.resolutionScale)));
    int height = std::max(1, static_cast<int>(std::lround(windowHeight * quality.resolutionScale)));
    if (targets_.Ensure(width, height, quality.antiAliasing)) {
        blurPrimed_ = false;
    }

    Light* sun = nullptr;
    for (Light* light : LiveComponents<Light>()) {
        if (light->type == LightType::Directional) {
            sun = light;
            break;
        }
    }
    shadowsDrawn_ =
        sun && quality.shadows && sun->shadows != LightShadows::None && quality.shadowDistance > 0;
    shadowTaps_ = !shadowsDrawn_ ? 0 : sun->shadows == LightShadows::Soft ? 9 : 1;
    if (shadowsDrawn_) {
        DrawShadows(*sun, *cameras.front(), quality);
    }
    targets_.BindScene();
    SetProjector();
    for (size_t i = 0; i < cameras.size(); ++i) {
        View view = MakeView(*cameras[i], quality);
        ClearFor(*cameras[i], view, i == 0);
        std::vector<Item> opaque, transparent;
        Collect(view, opaque, transparent);
        SetFrameUniforms(view, sun, quality);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our meshes wind their front faces clockwise as seen from the front.
        glFrontFace(GL_CW);
        DrawItems(opaque);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    unsigned frame = targets_.Resolve();
    frame = ApplyMotionBlur(*cameras.front(), frame);
    Present(frame, windowWidth, windowHeight);
}

void SceneRenderer::ClearFor(const Camera& camera, const View& view, bool first) {
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawSky(view);
        break;
    case CameraClearFlags::SolidColor:
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                     1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
    case CameraClearFlags::Nothing:
        if (first) {
            // Nothing was drawn before the first camera: start from black, not from garbage.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (camera.clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        break;
    }
}

void SceneRenderer::DrawSky(const View& view) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    sky_.Use();
    glUniformMatrix4fv(sky_.Uniform("uInvViewProj"), 1, GL_FALSE, view.viewProj.Inverse().data());
    SetColor3(sky_.Uniform("uTop"), RenderSettings::skyTopColor);
    SetColor3(sky_.Uniform("uHorizon"), RenderSettings::skyHorizonColor);
    SetColor3(sky_.Uniform("uGround"), RenderSettings::skyGroundColor);
    SetColor3(sky_.Uniform("uFogColor"), RenderSettings::fogColor);
    glUniform1f(sky_.Uniform("uFogAmount"), RenderSettings::fog ? 0.6f : 0.0f);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::SetFrameUniforms(const View& view, const Light* sun,
                                     const QualityLevel& quality) {
    lit_.Use();
    glUniformMatrix4fv(lit_.Uniform("uViewProj"), 1, GL_FALSE, view.viewProj.data());
    glUniform3f(lit_.Uniform("uCameraPos"), view.position.x, view.position.y, view.position.z);
    Vector3 sunDir = sun ? sun->transform().forward() : Vector3(0, -1, 0);
    glUniform3f(lit_.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    SetColor3(lit_.Uniform("uSunColor"), sun ? sun->color : Color::black(),
              sun ? sun->intensity : 0);
    SetColor3(lit_.Uniform("uAmbient"), RenderSettings::ambientLight,
              RenderSettings::ambientIntensity);
    SetColor3(lit_.Uniform("uSkyLight"), RenderSettings::skyTopColor,
              kSkyBounce * RenderSettings::ambientIntensity);
    SetColor3(lit_.Uniform("uGroundLight"), RenderSettings::skyGroundColor,
              kGroundBounce * RenderSettings::ambientIntensity);
    glUniform1i(lit_.Uniform("uFogMode"), FogModeCode());
    SetColor3(lit_.Uniform("uFogColor"), RenderSettings::fogColor);
    glUniform3f(lit_.Uniform("uFogParams"), RenderSettings::fogDensity,
                RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    glUniform1i(lit_.Uniform("uMainTex"), kMainTextureUnit);
    glUniform1i(lit_.Uniform("uShadowMap"), kShadowUnit);
    glUniform1i(lit_.Uniform("uProjectorTex"), kProjectorUnit);
    Mat4 shadowMatrix = shadowsDrawn_ ? shadows_.lightViewProj() : Mat4();
    glUniformMatrix4fv(lit_.Uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix.data());
    glUniform1f(lit_.Uniform("uShadowStrength"), sun ? Mathf::Clamp01(sun->shadowStrength) : 0);
    glUniform1f(lit_.Uniform("uShadowTexel"), shadows_.size() ? 1.0f / shadows_.size() : 0);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    // The shadow sampler always gets a depth texture, drawn this frame or not (then unread).
    glBindTexture(GL_TEXTURE_2D, shadows_.texture());
    SetLocalLights(view.position, std::min(kMaxLocalLights, quality.pixelLightCount));
    glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
}

void SceneRenderer::SetLocalLights(const Vector3& around, int count) {
    std::vector<Light*> lights;
    for (Light* light : LiveComponents<Light>()) {
        if (light->type != LightType::Directional) {
            lights.push_back(light);
        }
    }
    std::sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
        return Vector3::Distance(a->transform().position(), around) <
               Vector3::Distance(b->transform().position(), around);
    });
    int used = std::min(count, static_cast<int>(lights.size()));
    float posRange[kMaxLocalLights * 4] = {}, color[kMaxLocalLights * 4] = {},
                                     spot[kMaxLocalLights * 4] = {};
    for (int i = 0; i < used; ++i) {
        const Light& l = *lights[i];
        Vector3 p = l.transform().position(), d = l.transform().forward();
        float cosine =
            l.type == LightType::Spot ? std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad) : -2;
        float values[3][4] = {
            {p.x, p.y, p.z, std::max(l.range, 0.01f)},
            {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1},
            {d.x, d.y, d.z, cosine}};
        std::copy(values[0], values[0] + 4, posRange + i * 4);
        std::copy(values[1], values[1] + 4, color + i * 4);
        std::copy(values[2], values[2] + 4, spot + i * 4);
    }
    glUniform1i(lit_.Uniform("uLightCount"), used);
    glUniform4fv(lit_.Uniform("uLightPosRange"), kMaxLocalLights, posRange);
    glUniform4fv(lit_.Uniform("uLightColor"), kMaxLocalLights, color);
    glUniform4fv(lit_.Uniform("uLightSpot"), kMaxLocalLights, spot);
}

void SceneRenderer::SetProjector() {
    projector_ = nullptr;
    for (Projector* p : LiveComponents<Projector>()) {
        if (p->material) {
            projector_ = p;
            break;
        }
    }
    lit_.Use();
    Mat4 matrix;
    if (projector_) {
        const Projector& p = *projector_;
        Mat4 projection =
            p.orthographic
                ? Mat4::Orthographic(p.orthographicSize * p.aspectRatio, p.orthographicSize,
                                     p.nearClipPlane, p.farClipPlane)
                : Mat4::Perspective(p.fieldOfView, p.aspectRatio, p.nearClipPlane, p.farClipPlane);
        matrix = projection * Mat4::View(p.transform().position(), p.transform().rotation());
        glActiveTexture(GL_TEXTURE0 + kProjectorUnit);
        unsigned texture = textures_.Get(p.material->mainTexture());
        glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
        Color tint = MainColor(*p.material);
        glUniform4f(lit_.Uniform("uProjectorColor"), tint.r, tint.g, tint.b, tint.a);
        glActiveTexture(GL_TEXTURE0);
    }
    glUniformMatrix4fv(lit_.Uniform("uProjectorMatrix"), 1, GL_FALSE, matrix.data());
}

void SceneRenderer::DrawItems(const std::vector<Item>& items) {
    int model = lit_.Uniform("uModel"), normal = lit_.Uniform("uNormalMatrix");
    int color = lit_.Uniform("uColor"), emission = lit_.Uniform("uEmission");
    int unlit = lit_.Uniform("uUnlit"), gloss = lit_.Uniform("uGloss");
    int projectorOn = lit_.Uniform("uProjectorOn"), taps = lit_.Uniform("uShadowTaps");
    for (const Item& item : items) {
        const GpuMesh* gpu = meshes_.Get(item.renderer->mesh);
        if (!gpu) {
            continue;
        }
        const Material& m = *item.material;
        Color c = MainColor(m);
        glUniformMatrix4fv(model, 1, GL_FALSE, item.model.data());
        glUniformMatrix3fv(normal, 1, GL_FALSE, item.model.NormalMatrix().data());
        glUniform4f(color, c.r, c.g, c.b, c.a);
        SetColor3(emission,
                  m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color::black());
        glUniform1i(unlit, m.shader.rfind("Unlit", 0) == 0 ? 1 : 0);
        glUniform1f(gloss, m.floats().count("_Glossiness")
                               ? Mathf::Clamp01(m.GetFloat("_Glossiness"))
                               : 0.2f);
        bool projected =
            projector_ && !(projector_->ignoreLayers & (1 << item.renderer->gameObject()->layer()));
        glUniform1i(projectorOn, projected ? 1 : 0);
        glUniform1i(taps, item.renderer->receiveShadows ? shadowTaps_ : 0);
        unsigned texture = textures_.Get(m.mainTexture());
        glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
        glBindVertexArray(gpu->vertexArray);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++counters_.drawn;
    }
}

unsigned SceneRenderer::ApplyMotionBlur(const Camera& camera, unsigned frame) {
    auto* blur = camera.GetComponent<MotionBlur>();
    if (!blur || !blur->isActiveAndEnabled()) {
        blurPrimed_ = false;
        return frame;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.BlendTarget());
    glViewport(0, 0, targets_.width(), targets_.height());
    blend_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targets_.HistoryTexture());
    glUniform1i(blend_.Uniform("uCurrent"), 0);
    glUniform1i(blend_.Uniform("uHistory"), 1);
    // The first blurred frame has no history yet: it starts from the frame itself.
    glUniform1f(blend_.Uniform("uHistoryWeight"),
                blurPrimed_ ? Mathf::Clamp01(blur->amount) : 0.0f);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glActiveTexture(GL_TEXTURE0);
    blurPrimed_ = true;
    unsigned result = targets_.BlendResult();
    targets_.SwapHistory();
    return result;
}

void SceneRenderer::Present(unsigned texture, int windowWidth, int windowHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    blend_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(blend_.Uniform("uCurrent"), 0);
    glUniform1i(blend_.Uniform("uHistory"), 0);
    glUniform1f(blend_.Uniform("uHistoryWeight"), 0);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace cd
