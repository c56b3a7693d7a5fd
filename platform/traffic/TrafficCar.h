#pragma once

#include <cstdint>
#include <vector>

#include "platform/driving/RaycastCar.h"
#include "platform/traffic/RoadNetwork.h"

namespace cd {

// A car of the road traffic, driven by its own driver on the scene's RoadNetwork: it follows
// its lane, picks a way at every node, slows for turns, keeps its distance from whatever is
// ahead (a sphere cast along its path), stops for an obstacle and waits its turn at junctions.
// Traffic cars sit on layer 8.
class TrafficCar : public RaycastCar {
    CD_COMPONENT(TrafficCar, RaycastCar)
public:
    static constexpr int kLayer = 8;

    static void Reflect(Reflector<TrafficCar>& r);

    float cruiseSpeed = 0;       // km/h; 0 drives at each lane's limit
    float turnGrip = 2.5f;       // m/s² of sideways pull the driver accepts in a turn
    float comfortBraking = 3.5f; // m/s² the driver plans to slow with
    float stopGap = 3.5f;        // metres left to what stands ahead
    float timeGap = 1.1f;        // seconds behind a car ahead
    float sensorRange = 40;      // metres the driver looks ahead
    int sensorMask = (1 << 0) | (1 << kLayer);
    int seed = 1; // picks the ways it takes

    // ---- as tests and the game read it
    float laneOffset = 0; // metres from the path it follows
    int hits = 0;         // collisions since it was created
    bool waiting = false; // held up by something ahead or a busy junction

    // Puts the car's plan on a lane, `along` metres from its start (the spawner does this
    // before the car's first step; a car placed in a scene finds its nearest lane itself).
    void StartOnLane(int lane, float along);
    int currentLane() const;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnCollisionEnter(const Collision& hit) override;

protected:
    DriveInput ReadInput() override;

private:
    struct Waypoint {
        Vector3 point;
        int lane = -1;
        int junction = -1; // the junction node this piece of path crosses, if any
        // Worked out once the next point is planned (negative until then): the radius of the
        // bend here (infinite where the path runs straight) and the flat length to the next.
        float bendRadius = -1;
        float toNext = -1;
    };

    bool Ready() const;
    void Extend();
    void Advance(const Vector3& position);
    Vector3 PointAhead(float distance) const;
    float SpeedForTurns();
    float SpeedForJunction(float speed);
    float SpeedForTraffic(const Vector3& direction);
    float Sense(const Vector3& direction, float& leadSpeed);
    float Steering(const Vector3& target) const;
    DriveInput Pedals(float wanted) const;
    uint32_t NextRandom();

    Ref<RoadNetwork> network_;
    std::vector<Waypoint> path_;
    size_t segment_ = 0; // path_[segment_] .. path_[segment_ + 1] is where the car is
    float segmentT_ = 0; // how far along that segment, 0..1
    int lastLane_ = -1;  // the lane the plan ends on
    int heldJunction_ = -1;
    uint32_t random_ = 1;
    int sensorCountdown_ = 0;
    float sensedDistance_ = 1e9f;
    float sensedLead_ = 0;
};

} // namespace cd
