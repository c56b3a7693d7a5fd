/*
 * Checks how a camera maps world points to the screen and back, and that its matrices, visibility
 * test and main-camera lookup agree with that mapping. The fixture gives a 1280 by 720 screen and
 * a 90-degree camera at the origin looking along +Z, so expected values can be worked out by hand.
 * Tests that need another pose move the camera first. The box cases run on the same fixture.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Screen.h"

namespace cd::test {
namespace {

// Compares axis by axis, so a failure shows which one is off. Callers loosen the tolerance where a
// point has gone through several transforms.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is global and sets the 16:9 shape that the projections below count on,
        // so it is set for each test.
        Screen::SetResolution(1280, 720);
        GameObject* object = runtime.CreateObject("Main Camera");
        object->set_tag("MainCamera");
        camera = object->AddComponent<Camera>();
        camera->fieldOfView = 90;
    }
    Runtime runtime;
    // Belongs to the object made in runtime, so it is valid only as long as that runtime.
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldToScreenPointProjectsAlongTheViewWithDepthInMetres) {
    // 90 degrees vertically: at 10 m the screen's top edge is 10 m up, its right edge 17.78 m.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {640, 360, 10});
    ExpectNear(camera->WorldToScreenPoint({0, 10, 10}), {640, 720, 10});
    // At 10 m the left edge is at x = -17.78, which lands on pixel 0. A y of -5 is a quarter of
    // the way up: (-5 / 10 + 1) / 2 = 0.25, and 0.25 * 720 = 180.
    ExpectNear(camera->WorldToScreenPoint({-10 * 16.0f / 9, -5, 10}), {0, 180, 10});
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
    ExpectNear(camera->WorldToViewportPoint({0, 10, 10}), {0.5f, 1, 10});
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripFromAnyPose) {
    camera->transform().SetPositionAndRotation({3, 12, -40}, Quaternion::Euler(25, 140, 10));
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        // The third number is the depth in metres, without which a screen point would stand for a
        // whole ray.
        for (Vector3 screen : {Vector3{0, 0, 1}, Vector3{640, 360, 50}, Vector3{1200, 33, 7.5f}}) {
            Vector3 world = camera->ScreenToWorldPoint(screen);
            // The tolerance counts as pixels for x and y but as metres for the depth.
            ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-2f);
        }
    }
}

TEST_F(CameraTest, RayFromAScreenPointPassesThroughWhatProjectsThere) {
    camera->transform().SetPositionAndRotation({0, 2, 0}, Quaternion::Euler(10, 30, 0));
    Vector3 target{20, 0, 35};
    Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(target));
    // The distance along the ray to the point nearest the target, given a direction of unit
    // length. That point equals the target only if the ray really passes through it.
    float along = Vector3::Dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-2f);
    Vector3 fromCamera = ray.origin - camera->transform().position();
    // The near plane is measured along the view direction, not as a straight distance: a ray
    // through a screen corner starts farther from the camera than nearClipPlane.
    EXPECT_NEAR(Vector3::Dot(fromCamera, camera->transform().forward()), camera->nearClipPlane,
                1e-4)
        << "the ray starts on the near plane";
}

TEST_F(CameraTest, TheRenderersMatricesAgreeWithTheModelsProjection) {
    camera->transform().SetPositionAndRotation({5, 3, -8}, Quaternion::Euler(15, -35, 0));
    auto view = camera->ViewMatrix();
    auto projection = camera->ProjectionMatrix();
    // The matrices are stored column by column, so row r of column c is m[c * 4 + r]. Reading them
    // row by row would apply the transpose.
    auto apply = [](const std::array<float, 16>& m, const float v[4], float out[4]) {
        for (int row = 0; row < 4; ++row) {
            out[row] = 0;
            for (int col = 0; col < 4; ++col) {
                out[row] += m[col * 4 + row] * v[col];
            }
        }
    };
    Vector3 world{1, 2, 20};
    float p[4] = {world.x, world.y, world.z, 1}, eye[4], clip[4];
    apply(view, p, eye);
    apply(projection, eye, clip);
    Vector3 viewport = camera->WorldToViewportPoint(world);
    // Dividing by w gives -1 to 1 across the view; adding 1 and halving turns that into the
    // viewport's 0 to 1.
    EXPECT_NEAR((clip[0] / clip[3] + 1) / 2, viewport.x, 1e-4);
    EXPECT_NEAR((clip[1] / clip[3] + 1) / 2, viewport.y, 1e-4);
    EXPECT_NEAR(-eye[2], viewport.z, 1e-3) << "eye space looks down -Z";
}

struct BoxCase {
    const char* name;
    Bounds box;
    bool visible;
};

// CameraTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FrustumBoxes : public CameraTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FrustumBoxes, BoxIsVisibleWhenAnyPartIsInsideTheView) {
    // Puts the far plane between the boxes ahead and the one centred at z = 102. At a depth of 10
    // the left edge is x = -17.78, so the box centred at -20 reaches into view and the one at -25
    // does not.
    camera->farClipPlane = 100;
    EXPECT_EQ(camera->IsVisible(GetParam().box), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Camera, FrustumBoxes,
    ::testing::Values(BoxCase{"Ahead", {{0, 0, 20}, {1, 1, 1}}, true},
                      BoxCase{"Behind", {{0, 0, -20}, {1, 1, 1}}, false},
                      BoxCase{"StraddlingTheLeftEdge", {{-20, 0, 10}, {3, 1, 1}}, true},
                      BoxCase{"BeyondTheLeftEdge", {{-25, 0, 10}, {3, 1, 1}}, false},
                      BoxCase{"BeyondTheFarPlane", {{0, 0, 102}, {1, 1, 1}}, false},
                      BoxCase{"AroundTheCamera", {{0, 0, 0}, {5, 5, 5}}, true},
                      BoxCase{"AboveTheTop", {{0, 30, 20}, {1, 1, 1}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    GameObject* other = runtime.CreateObject("Minimap");
    other->AddComponent<Camera>();
    // The lookup must follow each change at once: first a tagged camera, then none that is both
    // tagged and enabled, then the second camera once it gets the tag.
    EXPECT_EQ(Camera::main(), camera);
    camera->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "the minimap camera is not tagged";
    other->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), other->GetComponent<Camera>());
}

} // namespace
} // namespace cd::test
