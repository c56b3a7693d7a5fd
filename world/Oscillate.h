#pragma once

#include "platform/runtime/Component.h"

namespace cd {

enum class MovementTypes { Sawtooth = 0, Sine = 1 };
CD_ENUM_NAMES(MovementTypes, "Sawtooth", "Sine")

// Moves its object from StartPosition to EndPosition and back, each leg taking
// TimeToMoveBetweenPoints seconds of game time: along a straight line (Sawtooth), or turning
// about the world origin at a steady rate (Sine).
class Oscillate : public Component {
    CD_COMPONENT(Oscillate, Component)
public:
    Vector3 StartPosition{-2, -2, -2};
    Vector3 EndPosition{2, 2, 2};
    float TimeToMoveBetweenPoints = 1;
    MovementTypes MovementType = MovementTypes::Sawtooth;
    float startTime = 0;

    static void Reflect(Reflector<Oscillate>& r);
    void Start() override;
    void Update() override;

    // Where the object is `elapsed` seconds after startTime.
    Vector3 PositionAt(float elapsed) const;
};

// Spherical interpolation of two points taken as vectors from the origin: the direction turns
// at a steady rate while the length changes linearly.
Vector3 SlerpPoints(const Vector3& a, const Vector3& b, float t);

} // namespace cd
