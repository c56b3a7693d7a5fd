#pragma once

#include <array>
#include <vector>

#include "platform/physics/Bounds.h"
#include "platform/render/Frustum.h"
#include "platform/render/Ray.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
CD_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing")

// A view into the world from its object's position, looking along its forward (Z) axis and
// filling the screen. Screen points are pixels from the lower-left corner with z the distance
// in front of the camera in metres; viewport points are the same as fractions 0..1 of the
// screen. Points behind the camera come out with a negative z.
class Camera : public Component {
    CD_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the view's height in metres
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::FromBytes(49, 77, 121);
    float depth = 0; // cameras draw in increasing depth
    int cullingMask = -1;

    static void Reflect(Reflector<Camera>& r);

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    float aspect() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    Frustum frustum() const;
    // True when the box is at least partly inside the view.
    bool IsVisible(const Bounds& worldBox) const;

    // For the renderer, column-major as OpenGL takes them: world to OpenGL eye space (which
    // looks down -Z), and eye space to clip space.
    std::array<float, 16> ViewMatrix() const;
    std::array<float, 16> ProjectionMatrix() const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera space: x right, y up, z the distance along the view.
    Vector3 ToCameraSpace(const Vector3& world) const;
    Vector3 FromCameraSpace(const Vector3& local) const;
};

} // namespace cd
