/*
 * Moves the camera to a chosen viewpoint over several frames. CameraLerp, CameraLerpNext and
 * CameraLerpPrev check the index and hand it to Travel, which resets the trip's state and takes
 * the first step. Update then repeats Lerping while IsActive is set, until Lerping finds the
 * camera close enough and clears it.
 */
#include "garage/OcrevaCameraLerping.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

// Normalised linear blend along the shorter way round.
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation, so a negative dot means b is written on the far side and is
    // negated first. Blending (0,0,0,1) with (0,0,0,-1) at t = 0.5 would otherwise give all zeros,
    // which has no direction to normalise.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;
    Quaternion q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                 a.w + (s * b.w - a.w) * t};
    return q.Normalized();
}

} // namespace

void OcrevaCameraLerping::Reflect(Reflector<OcrevaCameraLerping>& r) {
    r.Field("CameraPositions", &OcrevaCameraLerping::CameraPositions)
        .Field("lerpTime", &OcrevaCameraLerping::lerpTime)
        .Field("QuatLerpTime", &OcrevaCameraLerping::QuatLerpTime)
        .Field("LerpRotation", &OcrevaCameraLerping::LerpRotation)
        .Field("_lerp", &OcrevaCameraLerping::_lerp)
        .Field("currentLerpTime", &OcrevaCameraLerping::currentLerpTime)
        .Field("CurrentIndex", &OcrevaCameraLerping::CurrentIndex)
        .Field("IsActive", &OcrevaCameraLerping::IsActive)
        .Field("perc", &OcrevaCameraLerping::perc)
        .Field("QuatPerc", &OcrevaCameraLerping::QuatPerc)
        .Field("ShouldStopLerp", &OcrevaCameraLerping::ShouldStopLerp)
        .Field("ShouldStopQuatLerp", &OcrevaCameraLerping::ShouldStopQuatLerp)
        .Op("CameraLerp", &OcrevaCameraLerping::CameraLerp)
        .Op("CameraLerpNext", &OcrevaCameraLerping::CameraLerpNext)
        .Op("CameraLerpPrev", &OcrevaCameraLerping::CameraLerpPrev)
        .Op("set_StartLerp", &OcrevaCameraLerping::set_StartLerp);
}

void OcrevaCameraLerping::Start() {
    instance = this;
    if (!GetComponent<Camera>()) {
        Log::Error("Ocreva - Camera Lerping should only be added to a camera");
    }
}

void OcrevaCameraLerping::Update() {
    if (IsActive) {
        Lerping(CurrentIndex);
    }
}

// Five viewpoints accept 0 to 4; an empty list refuses every index. A refused call leaves a trip
// under way untouched.
void OcrevaCameraLerping::CameraLerp(int StateIndex) {
    if (StateIndex + 1 > ViewpointCount() || StateIndex < 0) {
        Log::Info("Camera Lerping can't go to stated index. It is out of bounds!");
        return;
    }
    Travel(StateIndex);
}

void OcrevaCameraLerping::CameraLerpNext() {
    if (CurrentIndex + 1 >= ViewpointCount()) {
        Log::Info("Camera Lerping can't go next. Index is out of bounds!");
        return;
    }
    Travel(CurrentIndex + 1);
}

void OcrevaCameraLerping::CameraLerpPrev() {
    if (CurrentIndex <= 0) {
        Log::Info("Camera Lerping can't go previous. Index is out of bounds!");
        return;
    }
    Travel(CurrentIndex - 1);
}

// Only true restarts the clock; with false the blend carries on from the fraction it had reached.
void OcrevaCameraLerping::set_StartLerp(bool value) {
    _lerp = value;
    if (value) {
        currentLerpTime = 0;
    }
    if (CurrentIndex >= 0 && CurrentIndex < ViewpointCount()) {
        ShouldStopLerp = false;
        ShouldStopQuatLerp = false;
        IsActive = true;
        Lerping(CurrentIndex);
    }
}

void OcrevaCameraLerping::Travel(int index) {
    // The clock and both stop flags must be cleared before Lerping: flags left from the last
    // arrival would hold the camera still, and a full clock would make it jump.
    currentLerpTime = 0;
    CurrentIndex = index;
    ShouldStopLerp = false;
    ShouldStopQuatLerp = false;
    _lerp = true;
    IsActive = true;
    Lerping(index);
}

void OcrevaCameraLerping::Lerping(int index) {
    if (index < 0 || index >= ViewpointCount() || !CameraPositions[index]) {
        IsActive = false;
        return;
    }
    const Transform& goal = CameraPositions[index]->transform();
    Transform& self = transform();
    currentLerpTime = std::min(currentLerpTime + Time::deltaTime(), lerpTime);
    perc = lerpTime > 0 ? currentLerpTime / lerpTime : 1;
    QuatPerc = QuatLerpTime > 0 ? currentLerpTime / QuatLerpTime : 1;
    if (!ShouldStopLerp) {
        // Blends from the present position, not from where the trip began, which makes the glide
        // slow down. With lerpTime 5, a frame at 2.5 s covers half of the distance still left.
        self.set_position(Vector3::Lerp(self.position(), goal.position(), Mathf::Clamp01(perc)));
    }
    if (LerpRotation && !ShouldStopQuatLerp) {
        self.set_rotation(Nlerp(self.rotation(), goal.rotation(), Mathf::Clamp01(QuatPerc)));
    }
    // Arrival means within 0.1, and the camera stays there without snapping to the goal. Rotation
    // is tested only once the position has arrived, so the trip lasts until both are done.
    if (Vector3::Distance(self.position(), goal.position()) < 0.1f) {
        ShouldStopLerp = true;
        if (!LerpRotation) {
            IsActive = false;
        } else if (Quaternion::Angle(self.rotation(), goal.rotation()) < 0.1f) {
            ShouldStopQuatLerp = true;
            IsActive = false;
        }
    }
}

CD_REGISTER(OcrevaCameraLerping)

} // namespace cd
