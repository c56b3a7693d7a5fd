/*
 * Draws a frame from the live scene into an offscreen target and then onto the window. `Render`
 * gathers the meshes once, draws the sun's shadow map, and lets each active camera in depth order
 * add its solid, see-through and glowing surfaces and its particles. The result is resolved,
 * blurred if the first camera asks for it, and presented with the sky behind it. `Init` must
 * succeed first. The passes share `instanceData_`: each one fills it, uploads it and draws from it
 * before the next one starts, and batches refer to it by index.
 */
#include "platform/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "platform/desktop/GlHeaders.h"
#include "platform/desktop/Matrices.h"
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

// Sizes the arrays in `SetLocalLights` and is the element count sent to the lit shader, whatever
// the quality level allows.
constexpr int kMaxLocalLights = 4;
// How much of the sky's and the ground's colour reaches surfaces facing them.
constexpr float kSkyBounce = 0.35f;
constexpr float kGroundBounce = 0.2f;
// `Init` ties the lit shaders' samplers to these units once, so textures must be bound to the same
// units later. Motion blur borrows unit 1 for its history; `SetFrameUniforms` binds the shadow map
// there again for the next camera drawn.
constexpr int kMainTextureUnit = 0;
constexpr int kShadowUnit = 1;
constexpr int kProjectorUnit = 2;
// The instance attributes follow the mesh's position, normal and uv (locations 0 to 2).
constexpr int kFirstInstanceAttribute = 3;
// Casters smaller than this many shadow texels are left out of the shadow.
constexpr float kSmallestCasterTexels = 3;
// The haze before the draw distance starts at this share of it.
constexpr float kHazeStart = 0.45f;

// The parent's matrix goes on the left, so a point passes through the local pose first and the
// root's last. Multiplying whole matrices also keeps the shear that a turned child gets under an
// unevenly scaled parent.
glm::mat4 WorldMatrix(const Transform& t) {
    glm::mat4 local = PoseMatrix(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

// Made on first use and kept for the life of the program, so the raw pointer that `Prepare` takes
// stays valid. Meshes without a material share this one and can therefore be batched together.
const std::shared_ptr<Material>& DefaultMaterial() {
    static std::shared_ptr<Material> material = [] {
        auto m = Material::Create("Default");
        m->set_color(Color::FromBytes(200, 200, 200));
        return m;
    }();
    return material;
}

// Light-giving see-through surfaces (force fields, glows): drawn last, adding their light.
bool IsAdditive(const Material& m) {
    return m.shader.find("Additive") != std::string::npos;
}

// The alpha test catches a material faded by its colour alone: alpha 0.5 makes it see-through
// whatever its shader is called, while 0.999 and above still counts as solid.
bool IsTransparent(const Material& m) {
    return IsAdditive(m) || m.shader.find("Transparent") != std::string::npos ||
           m.shader.find("Fade") != std::string::npos ||
           (m.HasProperty("_Color") && m.color().a < 0.999f);
}

Color MainColor(const Material& m) {
    return m.HasProperty("_Color") ? m.color() : Color::white();
}

void SetColor3(int location, const Color& c, float scale = 1) {
    glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

// The components found by `T::StaticType()` are cast without a check, so that type must describe
// `T` itself. Without a runtime the list is empty, and callers need no test of their own.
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

// Each axis counts only the part beyond the box, so a point inside is at distance 0. With extents
// (2, 1, 1) around the origin, the point (5, 5, 0) lies (3, 4, 0) outside, a distance of 5.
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

// The property is looked up first, so an unset one gives the caller's fallback and not whatever
// `GetFloat` returns for it.
float FloatOr(const Material& m, std::string_view property, float fallback) {
    return m.floats().count(property) ? m.GetFloat(property) : fallback;
}

// `size` is half the height of an orthographic view: 5 at aspect 2 covers 10 units by 20. `fov` is
// the vertical angle in degrees.
glm::mat4 Projection(bool orthographic, float size, float fov, float aspect, float nearPlane,
                     float farPlane) {
    if (orthographic) {
        return glm::ortho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
}

} // namespace

// The GL context must still be current here. GL ignores a name of zero when deleting.
SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(1, &screenVao_);
    glDeleteBuffers(1, &instanceBuffer_);
}

bool SceneRenderer::Init(std::string& error) {
    // One program for each pairing of shadow taps and projection. The choice is compiled in
    // through the defines, and `Lit` picks the matching slot both here and when drawing.
    for (int taps : {0, 1, 2}) {
        for (bool projected : {false, true}) {
            std::string defines = "#define SHADOW_TAPS " + std::to_string(taps) +
                                  "\n#define PROJECTED " + (projected ? "1" : "0") + "\n";
            ShaderProgram& program = Lit(taps, projected);
            if (!program.Build("lit", shaders::kLitVertex, shaders::kLitFragment, error, false,
                               defines)) {
                return false;
            }
            // Uniforms are set on the program in use, so this must come before the sampler units.
            // The program then keeps them, and they need no setting per frame.
            program.Use();
            glUniform1i(program.Uniform("uMainTex"), kMainTextureUnit);
            glUniform1i(program.Uniform("uShadowMap"), kShadowUnit);
            glUniform1i(program.Uniform("uProjectorTex"), kProjectorUnit);
        }
    }
    if (!depth_.Build("shadow", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !blend_.Build("blend", shaders::kBlendVertex, shaders::kBlendFragment, error, false,
                      "#define HISTORY 1\n") ||
        !present_.Build("present", shaders::kBlendVertex, shaders::kBlendFragment, error, false,
                        "#define HISTORY 0\n") ||
        !particles_.Init(error)) {
        return false;
    }
    // Core profile draws need a vertex array even when the vertices come from gl_VertexID.
    glGenVertexArrays(1, &screenVao_);
    glGenBuffers(1, &instanceBuffer_);
    // Gives the shadow map a texture before any frame is drawn: `SetFrameUniforms` binds it even
    // while shadows are off.
    shadows_.Ensure(1024);
    return true;
}

// Runs once a frame, ahead of the shadow pass and the cameras, which all read `entries_`. The
// entries hold plain pointers to renderers, meshes and materials, so they are good only until the
// scene changes.
void SceneRenderer::Prepare() {
    entries_.clear();
    for (MeshRenderer* renderer : LiveComponents<MeshRenderer>()) {
        const GpuMesh* gpu = renderer->mesh ? meshes_.Get(renderer->mesh) : nullptr;
        if (!gpu) {
            continue;
        }
        // Only the first material slot is drawn. An empty list or a null first slot falls back to
        // the shared grey material.
        Material* material = renderer->sharedMaterials.empty() || !renderer->sharedMaterials[0]
                                 ? DefaultMaterial().get()
                                 : renderer->sharedMaterials[0].get();
        Entry entry{renderer, gpu, material, renderer->bounds(), {}};
        glm::mat4 model = WorldMatrix(renderer->transform());
        glm::mat3 normal = NormalMatrix(model);
        // Floats 0 to 15 hold the pose and 16 to 24 the normals' matrix, both column by column.
        // `BindInstances` reads the same offsets, so the two must change together.
        std::copy_n(glm::value_ptr(model), 16, entry.instance.begin());
        std::copy_n(glm::value_ptr(normal), 9, entry.instance.begin() + 16);
        entries_.push_back(entry);
    }
}

std::vector<Camera*> SceneRenderer::CamerasInOrder() const {
    std::vector<Camera*> cameras;
    for (Camera* camera : Camera::allCameras()) {
        if (camera->isActiveAndEnabled()) {
            cameras.push_back(camera);
        }
    }
    // Cameras of equal depth keep the order they are listed in. The first one matters beyond
    // drawing order: the shadow map is fitted to it and its motion blur applies to the whole
    // frame.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

SceneRenderer::View SceneRenderer::MakeView(const Camera& camera,
                                            const QualityLevel& quality) const {
    // The quality level can pull the far plane in but not push it out: far 1000 with a draw
    // distance of 400 gives 400. Twice the near plane is the floor for the draw distance, so a
    // setting of 0 with near 0.3 gives 0.6 and not an empty depth range.
    float farPlane =
        std::min(camera.farClipPlane, std::max(quality.drawDistance, camera.nearClipPlane * 2));
    // Taken from the offscreen target, so `targets_.Ensure` must have run for this frame's size.
    // The window's shape comes back when `Present` stretches the picture over it.
    float aspect =
        static_cast<float>(targets_.width()) / static_cast<float>(std::max(1, targets_.height()));
    glm::mat4 projection = Projection(camera.orthographic, camera.orthographicSize,
                                      camera.fieldOfView, aspect, camera.nearClipPlane, farPlane);
    glm::mat4 viewProj =
        projection * EyeMatrix(camera.transform().position(), camera.transform().rotation());
    return {&camera, viewProj, camera.transform().position(), farPlane, FrustumOf(viewProj)};
}

void SceneRenderer::Collect(const View& view, std::vector<Item>& opaque,
                            std::vector<Item>& transparent) {
    for (const Entry& entry : entries_) {
        const GameObject* object = entry.renderer->gameObject();
        // A layer number selects one bit of the mask: layer 3 tests bit 8. Objects rejected here
        // are not added to the `culled` count, which covers only those outside the frustum.
        if (!(view.camera->cullingMask & (1 << object->layer()))) {
            continue;
        }
        if (!view.frustum.Intersects(entry.bounds)) {
            ++counters_.culled;
            continue;
        }
        bool projected = projector_ && !(projector_->ignoreLayers & (1 << object->layer()));
        // The distance goes to the box and not its centre, so a large mesh around the camera
        // counts as 0 and sorts as nearest.
        Item item{&entry, DistanceToBox(view.position, entry.bounds), projected};
        (IsTransparent(*entry.material) ? transparent : opaque).push_back(item);
    }
    // See-through surfaces blend far to near.
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

// Joins neighbouring items of equal mesh, material, projection and shadow receiving into one
// instanced draw. Items A A B A give two batches when sorted by key and three when not.
// See-through items must go unsorted, or their far-to-near order would be lost. Instances are
// appended to `instanceData_`, so the caller clears it before the first list and uploads after the
// last.
std::vector<SceneRenderer::Batch> SceneRenderer::MakeBatches(std::vector<Item>& items,
                                                             bool sortByKey) {
    auto key = [](const Item& i) {
        return std::make_tuple(i.entry->gpu, i.entry->material, i.projected,
                               i.entry->renderer->receiveShadows);
    };
    if (sortByKey) {
        std::sort(items.begin(), items.end(),
                  [&](const Item& a, const Item& b) { return key(a) < key(b); });
    }
    std::vector<Batch> batches;
    for (const Item& item : items) {
        if (batches.empty() ||
            key(item) != std::make_tuple(batches.back().gpu, batches.back().material,
                                         batches.back().projected, batches.back().receiveShadows)) {
            // The batch starts at the instance about to be added: with three instances stored, its
            // first is 3. Its count starts at 0 because the lines below count this item too.
            batches.push_back({item.entry->gpu, item.entry->material, item.projected,
                               item.entry->renderer->receiveShadows,
                               instanceData_.size() / kInstanceFloats, 0, item.distance});
        }
        Batch& batch = batches.back();
        ++batch.count;
        // `Render` orders solid batches by this, so a batch spread over the scene is placed by its
        // closest member.
        batch.nearest = std::min(batch.nearest, item.distance);
        instanceData_.insert(instanceData_.end(), item.entry->instance.begin(),
                             item.entry->instance.end());
    }
    return batches;
}

void SceneRenderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store each time: the driver need not wait for the draws still reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
}

// The instanced draw call takes no first instance, so the start is built into the attribute
// offsets, and this must be called again before each batch. The buffer is bound ahead of the
// pointers because each pointer keeps the buffer bound at that moment.
void SceneRenderer::BindInstances(const GpuMesh& gpu, size_t firstInstance, bool withNormals) {
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    size_t base = firstInstance * kInstanceFloats * sizeof(float);
    // The pose as four columns, then the normals' matrix as three.
    int columns = withNormals ? 7 : 4;
    for (int c = 0; c < columns; ++c) {
        int location = kFirstInstanceAttribute + c;
        // Column 5 is the second of the normals' matrix: 16 + 1 * 3 = 19 floats, or 76 bytes, past
        // the instance's start, read at location 8.
        size_t offset = base + (c < 4 ? c * 4 : 16 + (c - 4) * 3) * sizeof(float);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, c < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        // The attribute steps once per instance and not per vertex, so all of a mesh's vertices
        // share one pose.
        glVertexAttribDivisor(location, 1);
    }
    // A mesh's vertex array remembers what was enabled on it. After a lit draw the depth pass
    // would still have locations 7 to 9 on, so they are turned off here.
    for (int c = columns; c < 7; ++c) {
        glDisableVertexAttribArray(kFirstInstanceAttribute + c);
    }
}

// Needs at least one camera and the entries from `Prepare`. It leaves `instanceData_` filled with
// casters, which `Render` clears before building each camera's batches.
void SceneRenderer::DrawShadows(const Light& sun, const std::vector<Camera*>& cameras,
                                const QualityLevel& quality) {
    // Resolutions under 256 are raised to it, so a very low setting still gives a usable map.
    shadows_.Ensure(std::max(256, quality.shadowResolution));
    // All cameras share one map, placed for the first of them; the views collected below only
    // decide which casters are worth drawing.
    shadows_.Begin(sun, *cameras.front(), quality.shadowDistance);
    // A caster a few texels across draws a speck the filtering smooths away: handles, lamps
    // and badges cost a draw call each for nothing.
    float smallest = kSmallestCasterTexels * shadows_.texelSize();
    // Casters inside the light's box whose shadow falls only where no camera looks (behind
    // the camera, beside its view) are left out too.
    std::vector<glm::mat4> views;
    // Built by the same `MakeView` and quality as the real drawing, so casters are judged against
    // the views that will be drawn, shortened far plane included.
    for (const Camera* view : cameras) {
        views.push_back(MakeView(*view, quality).viewProj);
    }
    reach_.Fit(shadows_.lightViewProj(), views);
    std::vector<Item> casters;
    for (const Entry& entry : entries_) {
        const Vector3& e = entry.bounds.extents;
        // The box's longest side decides. At 0.05 metres a texel the limit is 0.15, so a caster
        // with a largest extent of 0.05, thus 0.1 long, is dropped, while a long thin pole stays.
        bool visible = 2 * std::max({e.x, e.y, e.z}) >= smallest;
        if (entry.renderer->castShadows && visible && shadows_.volume().Intersects(entry.bounds) &&
            reach_.Reaches(entry.bounds)) {
            // The depth pass reads neither distance nor projection, so both are filled with
            // neutral values.
            casters.push_back({&entry, 0, false});
        }
    }
    // The depth picture needs only the shapes: one call per mesh, whatever the materials.
    std::sort(casters.begin(), casters.end(),
              [](const Item& a, const Item& b) { return a.entry->gpu < b.entry->gpu; });
    instanceData_.clear();
    struct Run {
        const GpuMesh* gpu;
        size_t first;
        int count;
    };
    std::vector<Run> runs;
    for (const Item& caster : casters) {
        if (runs.empty() || runs.back().gpu != caster.entry->gpu) {
            runs.push_back({caster.entry->gpu, instanceData_.size() / kInstanceFloats, 0});
        }
        ++runs.back().count;
        instanceData_.insert(instanceData_.end(), caster.entry->instance.begin(),
                             caster.entry->instance.end());
    }
    UploadInstances();
    depth_.Use();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Only faces turned away from the sun go into the map: closed shapes still cast, their lit
    // sides do not shadow themselves, and open sheets such as the ground draw nothing here. No
    // polygon offset: it would push steep back faces past the ground they stand on.
    glEnable(GL_CULL_FACE);
    // Clockwise is the front for these meshes, so culling `GL_FRONT` leaves the faces turned from
    // the light.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(shadows_.lightViewProj()));
    for (const Run& run : runs) {
        BindInstances(*run.gpu, run.first, false);
        glDrawElementsInstanced(GL_TRIANGLES, run.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                run.count);
        ++counters_.drawCalls;
        ++counters_.shadowCalls;
    }
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    shadows_.End();
}

// The order of steps matters: the targets are sized before any view takes its aspect, the entries
// exist before the shadow pass, and the shadow map is finished before the cameras sample it.
void SceneRenderer::Render(int windowWidth, int windowHeight) {
    counters_ = {};
    // Cleared every frame and set again only by a camera that clears to the sky; otherwise the
    // last pass would draw a sky from an earlier frame.
    skyOn_ = false;
    std::vector<Camera*> cameras = CamerasInOrder();
    if (cameras.empty()) {
        // Screens made of widgets only: the widgets cover what is here.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glClearColor(0.05f, 0.07f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The blur's history shows the scene from before this screen, so the next camera frame
        // must not mix with it.
        blurPrimed_ = false;
        return;
    }
    const QualityLevel& quality = QualitySettings::current();
    // A 1280-pixel window at scale 0.75 is drawn 960 wide. Rounding may reach 0 for a minimised
    // window, so each side is held to at least one pixel.
    int width = std::max(1, static_cast<int>(std::lround(windowWidth * quality.resolutionScale)));
    int height = std::max(1, static_cast<int>(std::lround(windowHeight * quality.resolutionScale)));
    // When `Ensure` returns true the blur starts over, as its history no longer belongs to these
    // targets.
    if (targets_.Ensure(width, height, quality.antiAliasing)) {
        blurPrimed_ = false;
    }
    Prepare();

    Light* sun = nullptr;
    // The first active directional light is the sun. Further directional ones give no light at
    // all, since `SetLocalLights` skips that type too.
    for (Light* light : LiveComponents<Light>()) {
        if (light->type == LightType::Directional) {
            sun = light;
            break;
        }
    }
    shadowsDrawn_ =
        sun && quality.shadows && sun->shadows != LightShadows::None && quality.shadowDistance > 0;
    // `shadowsDrawn_` is tested first because it implies a sun, which the next test reads. Soft
    // filtering, 2, needs both the light and the quality level to ask for it; if either does not,
    // drawn shadows get 1.
    shadowTaps_ = !shadowsDrawn_                                              ? 0
                  : sun->shadows == LightShadows::Soft && quality.softShadows ? 2
                                                                              : 1;
    if (shadowsDrawn_) {
        DrawShadows(*sun, cameras, quality);
    }
    // Comes after the shadow pass, which draws to its own map. All cameras then draw into this one
    // target.
    targets_.BindScene();
    // Must precede `Collect`, which reads `projector_` to decide which items use the projected
    // shaders.
    SetProjector();
    for (size_t i = 0; i < cameras.size(); ++i) {
        View view = MakeView(*cameras[i], quality);
        // With several sky cameras the last one's view wins, because the sky is drawn just once,
        // at the end of the frame.
        if (ClearFor(*cameras[i], i == 0)) {
            skyView_ = view.viewProj;
            skyOn_ = true;
        }
        std::vector<Item> opaque, transparent;
        Collect(view, opaque, transparent);
        // Solid and see-through batches share one upload, so the store is cleared once for both.
        // Sorting the solid batches afterwards is harmless: each carries its own start in the
        // store.
        instanceData_.clear();
        std::vector<Batch> solid = MakeBatches(opaque, true);
        std::vector<Batch> blended = MakeBatches(transparent, false);
        UploadInstances();
        // Near to far saves shading hidden pixels.
        std::sort(solid.begin(), solid.end(),
                  [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
        counters_.drawn += static_cast<int>(opaque.size() + transparent.size());
        // Repeated for each camera, since view, far plane and nearest lights differ. It must
        // follow `ClearFor`, which picks the haze colour it sends.
        SetFrameUniforms(view, sun, quality);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our meshes wind their front faces clockwise as seen from the front.
        glFrontFace(GL_CW);
        DrawBatches(solid, true);
        glEnable(GL_BLEND);
        // Colour blends as usual; coverage adds up, so the sky shows behind the glass as much
        // as the glass lets it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test stays on, so solid things still hide what lies behind them, but
        // see-through surfaces do not block one another.
        glDepthMask(GL_FALSE);
        // The stable form keeps the plain see-through batches in their far-to-near order while the
        // glowing ones move behind them.
        auto glowing = std::stable_partition(blended.begin(), blended.end(), [](const Batch& b) {
            return !IsAdditive(*b.material);
        });
        DrawBatches({blended.begin(), glowing}, false);
        // Glowing volumes add their light, so their order does not matter: both sides draw,
        // the far one showing through the near one and the volume still seen from inside.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDisable(GL_CULL_FACE);
        DrawBatches({glowing, blended.end()}, false);
        glEnable(GL_CULL_FACE);
        // Depth writing has to be on again before the next camera clears, as `glClear` obeys the
        // depth mask. The particle pass cannot be relied on for it: with no particles in view it
        // returns without touching GL state.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // Particles come last in each camera's turn, tested against the solid depth drawn above.
        // The pass turns culling and blending off, and the next camera sets both afresh.
        counters_.drawCalls +=
            particles_.Draw(*view.camera, view.viewProj, view.frustum, targets_.height());
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    unsigned frame = targets_.Resolve();
    bool blurred = false;
    // `blurred` tells whether the blur pass has already put the sky in, so that `Present` does not
    // add it a second time.
    frame = ApplyMotionBlur(*cameras.front(), frame, sun, blurred);
    Present(frame, windowWidth, windowHeight, sun, !blurred);
}

// Returns true when this camera wants the sky behind it. It also chooses the haze colour, starting
// from the horizon's so that a solid background of an earlier camera does not carry over.
bool SceneRenderer::ClearFor(const Camera& camera, bool first) {
    hazeColor_ = RenderSettings::skyHorizonColor;
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
        // Uncovered: the frame's last pass puts the sky there.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    case CameraClearFlags::SolidColor:
        // The far haze melts into the colour behind it.
        hazeColor_ = camera.backgroundColor;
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
        // Depth alone is cleared, so this camera's objects draw over the earlier picture without
        // being hidden by its geometry.
        if (camera.clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        break;
    }
    return false;
}

// `program` must already be in use. The sky shows only if the caller allows it and some camera
// cleared to it this frame.
void SceneRenderer::SetSkyUniforms(ShaderProgram& program, const Light* sun, bool on) {
    glUniform1i(program.Uniform("uSkyOn"), on && skyOn_ ? 1 : 0);
    glUniformMatrix4fv(program.Uniform("uInvViewProj"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(skyView_)));
    SetColor3(program.Uniform("uTop"), RenderSettings::skyTopColor);
    SetColor3(program.Uniform("uHorizon"), RenderSettings::skyHorizonColor);
    SetColor3(program.Uniform("uGround"), RenderSettings::skyGroundColor);
    SetColor3(program.Uniform("uFogColor"), RenderSettings::fogColor);
    glUniform1f(program.Uniform("uFogAmount"), RenderSettings::fog ? 0.6f : 0.0f);
    // A light shines along its forward axis, so the way to the sun is the reverse. Without a sun
    // the direction points straight down and the colour is black.
    Vector3 toSun = sun ? -sun->transform().forward() : Vector3(0, -1, 0);
    glUniform3f(program.Uniform("uToSun"), toSun.x, toSun.y, toSun.z);
    // The sky's sun is capped: an intensity of 3 counts as 1.5 here, while surfaces in
    // `SetFrameUniforms` still receive the full 3.
    SetColor3(program.Uniform("uSunColor"), sun ? sun->color : Color::black(),
              sun ? std::min(sun->intensity, 1.5f) : 0.0f);
}

void SceneRenderer::SetFrameUniforms(const View& view, const Light* sun,
                                     const QualityLevel& quality) {
    Vector3 sunDir = sun ? sun->transform().forward() : Vector3(0, -1, 0);
    glm::mat4 shadowMatrix = shadowsDrawn_ ? shadows_.lightViewProj() : glm::mat4(1);
    // Uniforms belong to a single program, so every variant gets the full set; `DrawBatches` may
    // switch between them from batch to batch.
    for (ShaderProgram& lit : lit_) {
        lit.Use();
        glUniformMatrix4fv(lit.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
        glUniform3f(lit.Uniform("uCameraPos"), view.position.x, view.position.y, view.position.z);
        glUniform3f(lit.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
        SetColor3(lit.Uniform("uSunColor"), sun ? sun->color : Color::black(),
                  sun ? sun->intensity : 0);
        SetColor3(lit.Uniform("uAmbient"), RenderSettings::ambientLight,
                  RenderSettings::ambientIntensity);
        SetColor3(lit.Uniform("uSkyLight"), RenderSettings::skyTopColor,
                  kSkyBounce * RenderSettings::ambientIntensity);
        SetColor3(lit.Uniform("uGroundLight"), RenderSettings::skyGroundColor,
                  kGroundBounce * RenderSettings::ambientIntensity);
        glUniform1i(lit.Uniform("uFogMode"), FogModeCode());
        SetColor3(lit.Uniform("uFogColor"), RenderSettings::fogColor);
        glUniform3f(lit.Uniform("uFogParams"), RenderSettings::fogDensity,
                    RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
        SetColor3(lit.Uniform("uHazeColor"), hazeColor_);
        // Haze runs from 0.45 of this view's far plane up to the plane itself: 180 to 400 metres
        // for a far plane of 400. Distant objects fade before they are clipped.
        glUniform2f(lit.Uniform("uHaze"), view.farPlane * kHazeStart, view.farPlane);
        glUniformMatrix4fv(lit.Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(lit.Uniform("uShadowStrength"), sun ? Mathf::Clamp01(sun->shadowStrength) : 0);
        // One texel as a share of the map's width, 1/2048 for a 2048 map. A size of 0 gives 0 and
        // avoids the division.
        glUniform1f(lit.Uniform("uShadowTexel"), shadows_.size() ? 1.0f / shadows_.size() : 0);
    }
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    // The shadow sampler always gets a depth texture, drawn this frame or not (then unread).
    glBindTexture(GL_TEXTURE_2D, shadows_.texture());
    SetLocalLights(view.position, std::min(kMaxLocalLights, quality.pixelLightCount));
    // `DrawBatches` binds its textures without choosing a unit, so the main one must be active
    // again; otherwise they would replace the shadow map.
    glActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
}

// Picks the `count` lights nearest to the camera for the whole view, not per object. Range and
// brightness play no part, so a small lamp close by can displace a strong one further off.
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
    // Zeroed because the full arrays are uploaded even when fewer lights are used; `uLightCount`
    // tells how many entries count.
    float posRange[kMaxLocalLights * 4] = {}, color[kMaxLocalLights * 4] = {},
                                     spot[kMaxLocalLights * 4] = {};
    for (int i = 0; i < used; ++i) {
        const Light& l = *lights[i];
        Vector3 p = l.transform().position(), d = l.transform().forward();
        // A 60-degree spot gives cos 30, about 0.866. Other lights get -2, below any real cosine,
        // so they cannot be mistaken for a cone.
        float cosine =
            l.type == LightType::Spot ? std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad) : -2;
        // Position with range, colour times intensity, then direction with the cone's cosine. The
        // range is kept at 0.01 or more, so it cannot be zero.
        float values[3][4] = {
            {p.x, p.y, p.z, std::max(l.range, 0.01f)},
            {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1},
            {d.x, d.y, d.z, cosine}};
        std::copy(values[0], values[0] + 4, posRange + i * 4);
        std::copy(values[1], values[1] + 4, color + i * 4);
        std::copy(values[2], values[2] + 4, spot + i * 4);
    }
    for (ShaderProgram& lit : lit_) {
        lit.Use();
        glUniform1i(lit.Uniform("uLightCount"), used);
        glUniform4fv(lit.Uniform("uLightPosRange"), kMaxLocalLights, posRange);
        glUniform4fv(lit.Uniform("uLightColor"), kMaxLocalLights, color);
        glUniform4fv(lit.Uniform("uLightSpot"), kMaxLocalLights, spot);
    }
}

void SceneRenderer::SetProjector() {
    projector_ = nullptr;
    // One projector works at a time: the first active one that has a material.
    for (Projector* p : LiveComponents<Projector>()) {
        if (p->material) {
            projector_ = p;
            break;
        }
    }
    if (!projector_) {
        // No batch is drawn projected, so the projected variants go unused this frame.
        return;
    }
    const Projector& p = *projector_;
    glm::mat4 matrix = Projection(p.orthographic, p.orthographicSize, p.fieldOfView, p.aspectRatio,
                                  p.nearClipPlane, p.farClipPlane) *
                       EyeMatrix(p.transform().position(), p.transform().rotation());
    // The texture stays on its own unit for all of the frame's cameras, as surface textures and
    // the shadow map use the other two.
    glActiveTexture(GL_TEXTURE0 + kProjectorUnit);
    unsigned texture = textures_.Get(p.material->mainTexture());
    glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
    glActiveTexture(GL_TEXTURE0);
    Color tint = MainColor(*p.material);
    for (int taps : {0, 1, 2}) {
        // Only the projected variants read these values. All three tap counts need them, because
        // shadow receiving is chosen per batch.
        ShaderProgram& lit = Lit(taps, true);
        lit.Use();
        glUniform4f(lit.Uniform("uProjectorColor"), tint.r, tint.g, tint.b, tint.a);
        glUniformMatrix4fv(lit.Uniform("uProjectorMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    }
}

ShaderProgram& SceneRenderer::Lit(int shadowTaps, bool projected) {
    int taps = std::clamp(shadowTaps, 0, 2);
    // Two slots per tap count, the projected one second: 2 taps with projection is slot 5. The
    // clamp keeps an odd tap count inside the array.
    return lit_[static_cast<size_t>(taps * 2 + (projected ? 1 : 0))];
}

// Expects the instances uploaded and the frame's uniforms set. Batches are drawn in the order
// given; uniform locations are looked up again only when the shader variant changes, since they
// can differ between programs.
void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, bool opaque) {
    ShaderProgram* current = nullptr;
    int color = -1, emission = -1, glow = -1, tile = -1, unlit = -1, gloss = -1, cover = -1;
    for (const Batch& batch : batches) {
        // A mesh that does not receive shadows takes the variant without taps, even when the map
        // was drawn.
        ShaderProgram& lit = Lit(batch.receiveShadows ? shadowTaps_ : 0, batch.projected);
        if (&lit != current) {
            current = &lit;
            lit.Use();
            color = lit.Uniform("uColor");
            emission = lit.Uniform("uEmission");
            glow = lit.Uniform("uEmissionScale");
            tile = lit.Uniform("uTileSize");
            unlit = lit.Uniform("uUnlit");
            gloss = lit.Uniform("uGloss");
            cover = lit.Uniform("uOpaque");
            // Set at each switch because the program still holds the value from the previous call,
            // which may have drawn the other kind of surface.
            glUniform1i(cover, opaque ? 1 : 0);
        }
        const Material& m = *batch.material;
        Color c = MainColor(m);
        glUniform4f(color, c.r, c.g, c.b, c.a);
        SetColor3(emission,
                  m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color::black());
        glUniform1f(glow, std::max(0.0f, FloatOr(m, "_Emission", 0)));
        glUniform1f(tile, std::max(0.0f, FloatOr(m, "_TileSize", 0)));
        // Only a name that begins with "Unlit" counts: "Unlit/Color" does, "Custom/Unlit" does
        // not.
        glUniform1i(unlit, m.shader.rfind("Unlit", 0) == 0 ? 1 : 0);
        glUniform1f(gloss, Mathf::Clamp01(FloatOr(m, "_Glossiness", 0.2f)));
        unsigned texture = textures_.Get(m.mainTexture());
        // White leaves the material's own colour to show alone when there is no texture.
        glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
        BindInstances(*batch.gpu, batch.firstInstance, true);
        glDrawElementsInstanced(GL_TRIANGLES, batch.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                batch.count);
        ++counters_.drawCalls;
    }
}

// Returns the texture to present: `frame` untouched when there is no active blur, else the blended
// one. `blurred` is only ever set to true, so the caller starts it at false.
unsigned SceneRenderer::ApplyMotionBlur(const Camera& camera, unsigned frame, const Light* sun,
                                        bool& blurred) {
    auto* blur = camera.GetComponent<MotionBlur>();
    if (!blur || !blur->isActiveAndEnabled()) {
        // Blur switched on again later then starts from a fresh frame and not from the picture it
        // stopped at.
        blurPrimed_ = false;
        return frame;
    }
    blurred = true;
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.BlendTarget());
    glViewport(0, 0, targets_.width(), targets_.height());
    blend_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targets_.HistoryTexture());
    glUniform1i(blend_.Uniform("uCurrent"), 0);
    glUniform1i(blend_.Uniform("uHistory"), 1);
    // The sky goes in here, before the result becomes history, so that it is blurred along with
    // the scene.
    SetSkyUniforms(blend_, sun, true);
    // The first blurred frame has no history yet: it starts from the frame itself.
    glUniform1f(blend_.Uniform("uHistoryWeight"),
                blurPrimed_ ? Mathf::Clamp01(blur->amount) : 0.0f);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++counters_.drawCalls;
    glActiveTexture(GL_TEXTURE0);
    blurPrimed_ = true;
    // The result is taken before the swap, which changes the roles of the two textures.
    unsigned result = targets_.BlendResult();
    targets_.SwapHistory();
    return result;
}

// Stretches the finished picture over the window, whose size may differ from the target's by the
// resolution scale. It leaves the window's framebuffer bound.
void SceneRenderer::Present(unsigned texture, int windowWidth, int windowHeight, const Light* sun,
                            bool withSky) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    present_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(present_.Uniform("uCurrent"), 0);
    // A blurred frame has its sky already.
    SetSkyUniforms(present_, sun, withSky);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++counters_.drawCalls;
    // Unbound so that later buffer or attribute calls do not change the screen's vertex array by
    // accident.
    glBindVertexArray(0);
}

} // namespace cd
