/*
 * Converts points between world, viewport and screen, and supplies culling volumes and OpenGL
 * matrices. World conversions pass through camera space, and screen conversions are viewport ones
 * scaled by the screen size. Enabled cameras share one static list of non-owning pointers:
 * enabling adds a camera, and disabling or destroying removes it. Matrices and frustums are
 * computed from the current fields and transform on each call, so nothing needs refreshing after a
 * change.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

namespace cd {
namespace {

// Created on first use, so it does not depend on the initialization order of other statics.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Unregister(Camera* camera) {
    std::erase(Registry(), camera);
}

// Keeps projections finite for points in the camera's own plane.
float AwayFromZero(float z) {
    constexpr float kEpsilon = 1e-6f;
    return std::fabs(z) < kEpsilon ? (z < 0 ? -kEpsilon : kEpsilon) : z;
}

} // namespace

CD_REGISTER(Camera)

void Camera::Reflect(Reflector<Camera>& r) {
    CD_FIELDS(r, fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize,
              clearFlags, backgroundColor, depth, cullingMask);
}

// Prevents a dangling pointer in the list; removing a camera that is no longer there does nothing.
Camera::~Camera() {
    Unregister(this);
}

void Camera::OnEnable() {
    Registry().push_back(this);
}

void Camera::OnDisable() {
    Unregister(this);
}

Camera* Camera::main() {
    for (Camera* camera : Registry()) {
        if (camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

// This is the live list, so enabling or disabling a camera while iterating over it invalidates the
// iteration.
const std::vector<Camera*>& Camera::allCameras() {
    return Registry();
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// Undoes position, then rotation. The object's scale plays no part, so depths stay in world units.
Vector3 Camera::ToCameraSpace(const Vector3& world) const {
    return Quaternion::Inverse(transform().rotation()) * (world - transform().position());
}

Vector3 Camera::FromCameraSpace(const Vector3& local) const {
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 q = ToCameraSpace(world);
    if (orthographic) {
        return {0.5f + 0.5f * q.x / (orthographicSize * aspect()),
                0.5f + 0.5f * q.y / orthographicSize, q.z};
    }
    // Half the view's height at the point's depth. With a 60 degree field and z 10 it is about
    // 5.77, so a point 5.77 above the axis lands at y 1. Behind the camera it is negative, which
    // mirrors x and y.
    float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * AwayFromZero(q.z);
    return {0.5f + 0.5f * q.x / (halfHeight * aspect()), 0.5f + 0.5f * q.y / halfHeight, q.z};
}

// The z given is the depth to place the point at; in perspective, z 0 yields the camera's own
// position for every x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float halfHeight = orthographic ? orthographicSize
                                    : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * viewport.z;
    Vector3 q{(viewport.x - 0.5f) * 2 * halfHeight * aspect(), (viewport.y - 0.5f) * 2 * halfHeight,
              viewport.z};
    return FromCameraSpace(q);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * Screen::width(), viewport.y * Screen::height(), viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / Screen::width(), screen.y / Screen::height(), screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // Orthographic rays all run parallel to the view, while perspective ones fan out from the
    // camera's position.
    Vector3 direction =
        orthographic ? transform().forward() : (nearPoint - transform().position()).Normalized();
    return Ray{nearPoint, direction};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Frustum Camera::frustum() const {
    std::array<Vector3, 8> corners;
    // Runs around the view from the lower left; corners 0 to 3 lie on the near plane and 4 to 7
    // repeat the order on the far one.
    const Vector2 order[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = ViewportToWorldPoint({order[i].x, order[i].y, nearClipPlane});
        corners[i + 4] = ViewportToWorldPoint({order[i].x, order[i].y, farClipPlane});
    }
    return Frustum::FromCorners(corners);
}

// Rebuilds the frustum on each call; to test many boxes, fetch it once and reuse it.
bool Camera::IsVisible(const Bounds& worldBox) const {
    return frustum().Intersects(worldBox);
}

std::array<float, 16> Camera::ViewMatrix() const {
    // Rows of the inverse rotation are the camera's axes; eye space flips Z to look down -Z.
    Vector3 x = transform().right(), y = transform().up(), z = -transform().forward();
    Vector3 p = transform().position();
    // Each group of four is a column. The last moves the camera to the origin: seen from (0, 0,
    // -10) looking along +Z, the world origin gets eye z -10.
    return {x.x,
            y.x,
            z.x,
            0,
            x.y,
            y.y,
            z.y,
            0,
            x.z,
            y.z,
            z.z,
            0,
            -Vector3::Dot(x, p),
            -Vector3::Dot(y, p),
            -Vector3::Dot(z, p),
            1};
}

// Both forms map the near plane to depth -1 and the far plane to 1, and divide by their
// difference, so the two must not be equal.
std::array<float, 16> Camera::ProjectionMatrix() const {
    float n = nearClipPlane, f = farClipPlane, a = aspect();
    if (orthographic) {
        float h = orthographicSize, w = h * a;
        return {1 / w, 0, 0, 0, 0, 1 / h, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    }
    // The -1 entry makes w the distance in front of the camera, so the later division by w
    // produces perspective. At the near plane z is -n and w is n, giving -1.
    float t = 1 / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {t / a, 0, 0, 0, 0, t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n),
            0};
}

} // namespace cd
