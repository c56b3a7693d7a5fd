/*
 * Drives a car along a rolling plan of waypoints. StartOnLane lays the first two points; from then
 * on each ReadInput moves the car's place on the plan forward, extends the plan and picks a point
 * ahead to steer at. The lowest of four speeds (lane limit, bends, junctions, traffic) then sets
 * throttle or brake. Distances along the plan are measured flat, ignoring height.
 */
#include "platform/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"
#include "platform/traffic/TrafficSensor.h"

namespace cd {

CD_REGISTER(TrafficCar)

namespace {

constexpr float kPlanAhead = 70; // metres of path kept planned in front of the car
constexpr int kTurnSteps = 8;
constexpr size_t kKeptBehind = 24; // waypoints passed before the list is trimmed
constexpr float kSensorRadius = 0.8f;
// Looking ahead every eighth step is enough at town speeds (under 2 m in between, as a driver
// glances); the cars take turns, and in between each reckons the gap from the speeds it saw.
constexpr int kSenseEvery = 8;
constexpr float kMsToKmh = 3.6f;

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

float Length(const Vector3& a, const Vector3& b) {
    return Flat(b - a).Magnitude();
}

} // namespace

void TrafficCar::Reflect(Reflector<TrafficCar>& r) {
    CD_FIELDS(r, cruiseSpeed, turnGrip, comfortBraking, stopGap, timeGap, sensorRange, sensorMask,
              seed, laneOffset, hits, waiting);
}

// ------------------------------------------------------------------ the plan

void TrafficCar::Awake() {
    gameObject()->set_layer(kLayer);
    RaycastCar::Awake();
}

void TrafficCar::Start() {
    RaycastCar::Start();
    // A plan laid by an earlier StartOnLane is kept; searching again would throw it away.
    if (!path_.empty()) {
        return;
    }
    RoadNetwork* network = RoadNetwork::Current();
    if (!network || !network->IsLoaded()) {
        return;
    }
    float distance = 0, along = 0;
    const int lane = network->graph().NearestLane(transform().position(), transform().forward(),
                                                  distance, along);
    if (lane >= 0) {
        StartOnLane(lane, along);
    }
}

void TrafficCar::StartOnLane(int lane, float along) {
    RoadNetwork* network = RoadNetwork::Current();
    if (!network || !network->IsLoaded()) {
        return;
    }
    network_ = network;
    const RoadGraph& graph = network->graph();
    const RoadGraph::Lane& l = graph.lanes().at(static_cast<size_t>(lane));
    // The first stretch normally ends where the turn begins: a 100 m lane with turnRadius 7 gives
    // 93. A car placed beyond that, at 96, aims for 96.5, so the point still lies ahead of it.
    const float end = std::max(along + 0.5f, l.length() - network->turnRadius);
    path_.clear();
    path_.push_back({graph.PointOnLane(lane, along), lane, -1});
    path_.push_back({graph.PointOnLane(lane, end), lane, -1});
    segment_ = 0;
    segmentT_ = 0;
    lastLane_ = lane;
    // The seed makes the chosen ways repeatable; the remainder, 0 to 7, spreads the sensor casts
    // of differently seeded cars over the steps.
    random_ = static_cast<uint32_t>(seed) * 2654435761u + 0x9e3779b9u;
    sensorCountdown_ = static_cast<int>(random_ % kSenseEvery);
    Extend();
}

int TrafficCar::currentLane() const {
    // The segment's end point names the lane, so within a turn this is already the lane being
    // entered.
    return Ready() ? path_[segment_ + 1].lane : -1;
}

bool TrafficCar::Ready() const {
    return network_.get() && segment_ + 1 < path_.size();
}

uint32_t TrafficCar::NextRandom() {
    // xorshift: the same ways every run, on every machine.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_;
}

void TrafficCar::Extend() {
    const RoadGraph& graph = network_->graph();
    float remaining = 0;
    for (size_t k = segment_; k + 1 < path_.size(); ++k) {
        const float piece = Length(path_[k].point, path_[k + 1].point);
        remaining += k == segment_ ? piece * (1 - segmentT_) : piece;
    }
    // Each round adds one turn and one straight until at least 70 m lie ahead; a dead end leaves
    // the plan shorter.
    while (remaining < kPlanAhead) {
        const std::vector<int> next = graph.NextLanes(lastLane_);
        if (next.empty()) {
            return;
        }
        const int choice = next[NextRandom() % next.size()];
        const int node = graph.lanes()[static_cast<size_t>(lastLane_)].to;
        const int junction = graph.nodes()[static_cast<size_t>(node)].IsJunction() ? node : -1;
        const std::vector<Vector3> turn =
            graph.Turn(lastLane_, choice, network_->turnRadius, kTurnSteps);
        // Both ends of every piece of the turn carry the node, which lets SpeedForJunction find
        // where the crossing starts and ends. The turn's own point 0 is skipped below because the
        // plan already ends there.
        path_.back().junction = junction; // the turn begins where the lane's plan ended
        for (size_t i = 1; i < turn.size(); ++i) {
            remaining += Length(path_.back().point, turn[i]);
            path_.push_back({turn[i], choice, junction});
        }
        const RoadGraph::Lane& lane = graph.lanes()[static_cast<size_t>(choice)];
        const Vector3 end = graph.PointOnLane(choice, lane.length() - network_->turnRadius);
        remaining += Length(path_.back().point, end);
        path_.push_back({end, choice, -1});
        lastLane_ = choice;
    }
}

void TrafficCar::Advance(const Vector3& position) {
    // Projects the car onto the current segment and steps on while it lies past the end. The last
    // segment is never left, so path_[segment_ + 1] stays valid.
    while (segment_ + 1 < path_.size()) {
        const Vector3 a = path_[segment_].point;
        const Vector3 ab = Flat(path_[segment_ + 1].point - a);
        const float length2 = std::max(ab.SqrMagnitude(), 1e-6f);
        const float t = Vector3::Dot(Flat(position - a), ab) / length2;
        if (t >= 1 && segment_ + 2 < path_.size()) {
            ++segment_;
            continue;
        }
        segmentT_ = Mathf::Clamp01(t);
        laneOffset = Flat(position - (a + ab * segmentT_)).Magnitude();
        break;
    }
    if (segment_ > kKeptBehind) {
        // The current segment becomes index 0, so no index into path_ may be kept across a call.
        path_.erase(path_.begin(), path_.begin() + static_cast<long>(segment_));
        segment_ = 0;
    }
}

// Measures from the car's projection on the plan, not from the car itself. With 4 m left of this
// segment, a distance of 10 lands 6 m further on; past the end it gives the last point.
Vector3 TrafficCar::PointAhead(float distance) const {
    Vector3 from = Vector3::Lerp(path_[segment_].point, path_[segment_ + 1].point, segmentT_);
    for (size_t k = segment_; k + 1 < path_.size(); ++k) {
        const Vector3 to = path_[k + 1].point;
        const float length = Length(from, to);
        if (length >= distance) {
            return from + (to - from) * (distance / std::max(length, 1e-6f));
        }
        distance -= length;
        from = to;
    }
    return path_.back().point;
}

// ------------------------------------------------------------------ how fast

namespace {

float BendRadius(const Vector3& before, const Vector3& at, const Vector3& after) {
    const Vector3 in = Flat(at - before);
    const Vector3 out = Flat(after - at);
    const float lengths = in.Magnitude() * out.Magnitude();
    if (lengths <= 1e-6f) {
        return std::numeric_limits<float>::infinity();
    }
    const float cosine = Mathf::Clamp(Vector3::Dot(in, out) / lengths, -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // Radius is arc length over angle, with half of each neighbouring piece as the arc: two 2 m
    // pieces turning 0.25 rad give 8 m. Below 0.02 rad, about 1°, the path counts as straight.
    return angle > 0.02f ? 0.5f * (in.Magnitude() + out.Magnitude()) / angle
                         : std::numeric_limits<float>::infinity();
}

} // namespace

// Each bend ahead has a speed the tyres take (its radius × turnGrip); the car slows in time.
// The bends' shapes are worked out once per planned point, as the car asks every step.
float TrafficCar::SpeedForTurns() {
    float allowedSquared = std::numeric_limits<float>::infinity();
    float distance = Length(transform().position(), path_[segment_ + 1].point);
    for (size_t k = segment_ + 1; k + 1 < path_.size() && distance < kPlanAhead; ++k) {
        Waypoint& here = path_[k];
        if (here.bendRadius < 0) {
            here.bendRadius = BendRadius(path_[k - 1].point, here.point, path_[k + 1].point);
            here.toNext = Length(here.point, path_[k + 1].point);
        }
        if (std::isfinite(here.bendRadius)) {
            // Speed squared may exceed the bend's by 2 × braking × distance. An 8 m bend at grip
            // 2.5 allows 20 (4.5 m/s); 30 m before it, braking at 3.5 adds 210, which allows about
            // 15.2 m/s.
            const float bendSquared = turnGrip * here.bendRadius;
            allowedSquared = std::min(allowedSquared, bendSquared + 2 * comfortBraking * distance);
        }
        distance += here.toNext;
    }
    return std::isfinite(allowedSquared) ? std::sqrt(allowedSquared) : 1e9f;
}

// One car crosses a junction at a time: the others stop at the start of the turn and wait.
float TrafficCar::SpeedForJunction(float speed) {
    if (heldJunction_ >= 0) {
        bool involved = path_[segment_].junction == heldJunction_ &&
                        path_[segment_ + 1].junction == heldJunction_;
        for (size_t k = segment_ + 1; k < path_.size() && !involved; ++k) {
            involved = path_[k].junction == heldJunction_;
        }
        // The old junction is given back before the next one is requested below, so a car can
        // leave one and take another in the same step.
        if (!involved) {
            network_->Release(heldJunction_, this);
            heldJunction_ = -1;
        }
    }
    float distance = Length(transform().position(), path_[segment_ + 1].point);
    for (size_t k = segment_ + 1; k < path_.size(); ++k) {
        const int node = path_[k].junction;
        if (node >= 0 && node != heldJunction_) {
            // Asking only within braking distance plus 8 m, about 22 m at 10 m/s, keeps a distant
            // car from blocking the junction.
            const float approach = speed * speed / (2 * comfortBraking) + 8;
            if (distance > approach) {
                return 1e9f;
            }
            // A car holds one junction at most; while it has one, or when another car has this
            // one, it plans to stop 1.5 m before the turn.
            if (heldJunction_ < 0 && network_->TryReserve(node, this)) {
                heldJunction_ = node;
                return 1e9f;
            }
            return std::sqrt(2 * comfortBraking * std::max(0.0f, distance - 1.5f));
        }
        if (k + 1 < path_.size()) {
            distance += Length(path_[k].point, path_[k + 1].point);
        }
    }
    return 1e9f;
}

float TrafficCar::Sense(const Vector3& direction, float& leadSpeed) {
    leadSpeed = sensedLead_;
    // Between casts the last gap shrinks by the closing speed: 10 m/s behind a car doing 6 takes
    // off 0.08 m in a 0.02 s step. It does not grow until the next cast.
    if (--sensorCountdown_ > 0) {
        const float closing = std::max(0.0f, ForwardSpeed() - sensedLead_);
        sensedDistance_ -= closing * Time::fixedDeltaTime();
        return sensedDistance_;
    }
    sensorCountdown_ = kSenseEvery;
    float front = 2.2f;
    if (auto* box = GetComponent<BoxCollider>()) {
        front = box->center.z + box->size.z * 0.5f;
    }
    const Vector3 bumper = transform().TransformPoint({0, 0.8f, front});
    const Vector3 origin = bumper + direction * (kSensorRadius + 0.1f);
    RaycastHit hit;
    sensedDistance_ = 1e9f;
    sensedLead_ = 0;
    if (TrafficSensor::SweepSphere(origin, kSensorRadius, direction, sensorRange, sensorMask,
                                   hit)) {
        // Turns the sphere centre's travel into a gap from the bumper: 0.9 m to the starting
        // centre plus the radius in front, so a travel of 10 m means 11.7 m.
        sensedDistance_ = hit.distance + 2 * kSensorRadius + 0.1f;
        if (hit.rigidbody) {
            // Something coming towards the car counts as standing, as does a hit without a
            // rigidbody.
            sensedLead_ = std::max(0.0f, Vector3::Dot(hit.rigidbody->velocity(), direction));
        }
    }
    leadSpeed = sensedLead_;
    return sensedDistance_;
}

// Keep a gap that grows with speed behind what moves ahead; stop short of what stands.
float TrafficCar::SpeedForTraffic(const Vector3& direction) {
    float lead = 0;
    const float distance = Sense(direction, lead);
    // A hit measures at most sensorRange + 1.7 m, so anything beyond this means nothing was seen.
    if (distance > sensorRange + 5) {
        return 1e9f;
    }
    const float speed = std::max(0.0f, ForwardSpeed());
    const float wantedGap = stopGap + timeGap * speed;
    // At 10 m/s the wanted gap is 14.5 m; 20 m behind a car doing 8, following gives 11.3 m/s, but
    // stopping caps it at about 10.7.
    const float following = lead + (distance - wantedGap) * 0.6f;
    const float stopping = std::sqrt(2 * comfortBraking * std::max(0.0f, distance - stopGap));
    return std::max(0.0f, std::min(following, stopping));
}

// Never the brake at a standstill: that would put the gearbox into reverse. The parking brake
// holds a car that wants no speed.
DriveInput TrafficCar::Pedals(float wanted) const {
    DriveInput in;
    const float speed = ForwardSpeed();
    if (wanted < 0.3f && std::fabs(speed) < Gearbox::kStandstill) {
        return in;
    }
    const float error = wanted - speed;
    // Throttle is 0.1 at the wanted speed, 0 from 0.2 m/s above it and full at 1.8 below. From 0.3
    // above, the brake takes over and is full at 4.
    if (error > -0.3f) {
        in.throttle = Mathf::Clamp01(0.1f + error * 0.5f);
    } else if (speed > Gearbox::kStandstill) {
        in.brake = Mathf::Clamp01(-error * 0.25f);
    }
    return in;
}

// Pure pursuit: the steering angle whose arc runs through the target point.
float TrafficCar::Steering(const Vector3& target) const {
    const Vector3 local =
        transform().InverseTransformDirection(Flat(target - transform().position()));
    const float reach = std::max(Vector3(local.x, 0, local.z).Magnitude(), 1.0f);
    const float alpha = std::atan2(local.x, local.z);
    // For a target 1 m aside and 7 m ahead with a 2.6 m wheelbase the angle is about 5.9°; with a
    // limit of 30° that returns 0.2.
    const float angle = std::atan(2 * Wheelbase() * std::sin(alpha) / reach) * Mathf::Rad2Deg;
    const float limit = std::max(SteerLimit(), 1.0f);
    return Mathf::Clamp(angle / limit, -1.0f, 1.0f);
}

DriveInput TrafficCar::ReadInput() {
    if (!Ready()) {
        waiting = true;
        return {};
    }
    // Order matters: Extend and PointAhead measure from the place Advance has just found.
    Advance(transform().position());
    Extend();
    const float speed = std::max(0.0f, ForwardSpeed());
    const float lookAhead = Mathf::Clamp(2.5f + 0.4f * speed, 4.0f, 12.0f);
    const Vector3 target = PointAhead(lookAhead);
    Vector3 direction = Flat(target - transform().position());
    direction = direction.SqrMagnitude() > 1e-4f ? direction.Normalized() : transform().forward();

    const int lane = currentLane();
    const float limit =
        (cruiseSpeed > 0 ? cruiseSpeed
                         : network_->graph().lanes()[static_cast<size_t>(lane)].speedLimit) /
        kMsToKmh;
    // All four speeds are worked out on every step, because SpeedForJunction also reserves and
    // releases nodes and SpeedForTraffic counts down to the next cast.
    const float wanted =
        std::min({limit, SpeedForTurns(), SpeedForJunction(speed), SpeedForTraffic(direction)});
    waiting = wanted < 0.5f;
    DriveInput in = Pedals(wanted);
    in.steer = Steering(target);
    return in;
}

// ------------------------------------------------------------------ events

void TrafficCar::OnDisable() {
    // A car switched off must give its nodes back, or others would keep waiting for them.
    if (RoadNetwork* network = network_.get()) {
        network->ReleaseAll(this);
    }
    heldJunction_ = -1;
    RaycastCar::OnDisable();
}

void TrafficCar::OnCollisionEnter(const Collision& /*hit*/) {
    ++hits;
}

} // namespace cd
