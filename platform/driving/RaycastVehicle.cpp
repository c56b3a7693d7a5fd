/*
 * Carries a Rigidbody's Bullet body on ray wheels by building a btRaycastVehicle and registering
 * it as an action of the physics world. Track comes before the setters in each step: it builds the
 * vehicle when the body or the world has changed, and registers or unregisters it as the body
 * turns dynamic or kinematic. While the world steps, Bullet asks WheelRaycaster for the ground
 * under each wheel, and WheelRay decides what counts as ground. The setters and WheelPose need a
 * built vehicle.
 */
#include "platform/driving/RaycastVehicle.h"

#include "platform/driving/VehicleWheel.h"
#include "platform/physics/BulletCommon.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace cd {
namespace {

const btVector3 kWheelDown(0, -1, 0);
// Bullet's wheel frame takes forward = up × axle, so with Y up and Z forward the axle points
// along -X.
const btVector3 kWheelAxle(-1, 0, 0);

// Wheels stand on what the car collides with: not on the car itself, not on trigger volumes,
// not on layers the collision matrix keeps apart from the car's.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const PhysicsWorld& world,
             const btRigidBody& chassis, int mask)
        : ClosestRayResultCallback(from, to), world(world), chassis(chassis), mask(mask) {}

    // Replaces the base class's group test, so the car's mask alone decides by layer. Bullet asks
    // this before it tests the ray against the exact shape.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->hasContactResponse() || world.PartOfBody(*object, chassis)) {
            return false;
        }
        return (proxy->m_collisionFilterGroup & mask) != 0;
    }

    const PhysicsWorld& world;
    const btRigidBody& chassis;
    int mask;
};

class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(PhysicsWorld& world, const btRigidBody& chassis)
        : world_(world), chassis_(chassis) {}

    // Bullet takes a null return as a wheel in the air and reads result only otherwise. The
    // fraction runs along the ray: a hit at 0.5 of a 0.8 m ray is 0.4 m from its start.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        WheelRay ray(from, to, world_, chassis_, mask);
        world_.bulletWorld().rayTest(from, to, ray);
        if (!ray.hasHit()) {
            return nullptr;
        }
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

    // Track refreshes this on each driven step; until then it lets through every group.
    int mask = ~0;

private:
    PhysicsWorld& world_;
    const btRigidBody& chassis_;
};

} // namespace

// World and chassis are borrowed; raycaster and vehicle are owned. The vehicle keeps a plain
// pointer to the raycaster, so the raycaster is declared first and destroyed last. acting is true
// while the world holds a pointer to the vehicle.
struct RaycastVehicle::Impl {
    PhysicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool acting = false;

    void StopActing() {
        if (acting) {
            world->bulletWorld().removeAction(vehicle.get());
            acting = false;
        }
    }

    void Drop() {
        // The stored world may already be gone, so its pointer is compared with the current one
        // before it is used.
        if (world && PhysicsWorld::Existing() == world) {
            StopActing();
        }
        acting = false;
        vehicle.reset();
        raycaster.reset();
        chassis = nullptr;
    }

    void Build(btRigidBody* body, const Rigidbody& rigidbody,
               const std::vector<RaycastVehicle::Mount>& mounts) {
        // Drop leaves world set, and Track has stored it before calling, so it can be dereferenced
        // below.
        Drop();
        chassis = body;
        raycaster = std::make_unique<WheelRaycaster>(*world, *body);
        btRaycastVehicle::btVehicleTuning tuning;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        // Bullet's body frame sits at the centre of mass; the mounts are given from the origin.
        const Vector3 com =
            Vector3::Scale(rigidbody.centerOfMass, rigidbody.transform().lossyScale());
        for (const Mount& mount : mounts) {
            const VehicleWheel& w = *mount.wheel;
            // The spring's mount lies one rest length above the wheel's centre, so an unloaded
            // wheel hangs exactly at that centre. With the centre at y 0.3, a rest length of 0.3
            // and a centre of mass at -0.2, the top is at 0.8.
            const Vector3 top = mount.centre + Vector3::up() * w.suspensionRestLength - com;
            btWheelInfo& info =
                vehicle->addWheel(ToBt(top), kWheelDown, kWheelAxle, w.suspensionRestLength,
                                  w.radius, tuning, w.steers);
            // These replace the tuning defaults that addWheel copied in. They are read only here,
            // so a later change to a wheel's suspension waits for the next build.
            info.m_suspensionStiffness = w.suspensionStiffness;
            info.m_wheelsDampingRelaxation = w.suspensionDamping;
            info.m_wheelsDampingCompression = w.suspensionCompression;
            info.m_maxSuspensionTravelCm = w.maxSuspensionTravel * 100;
            info.m_frictionSlip = w.frictionSlip;
            info.m_rollInfluence = w.rollInfluence;
            // Landing from a ramp loads a spring with several times the car's weight.
            info.m_maxSuspensionForce = rigidbody.mass * 9.81f * 4;
        }
    }
};

RaycastVehicle::RaycastVehicle() : impl_(std::make_unique<Impl>()) {}

// The world must let go of its pointer to the vehicle before impl_ frees it.
RaycastVehicle::~RaycastVehicle() {
    Release();
}

void RaycastVehicle::Release() {
    impl_->Drop();
}

RaycastVehicle::State RaycastVehicle::Track(Rigidbody& body, const std::vector<Mount>& mounts) {
    Impl& m = *impl_;
    PhysicsWorld* world = PhysicsWorld::Existing();
    if (!world || !body.isActiveAndEnabled()) {
        Release();
        return State::Held;
    }
    if (world != m.world) {
        // Released before the new world is stored; the other way round, Drop would try to remove
        // the old vehicle from a world that never had it.
        Release();
        m.world = world;
    }
    btRigidBody* chassis = world->BulletBodyOf(body);
    if (!chassis) {
        Release();
        return State::NoBody;
    }
    // A rebuilt physics body shows up as a different pointer, and the old vehicle still refers to
    // the former body.
    if (chassis != m.chassis || !m.vehicle) {
        m.Build(chassis, body, mounts);
    }
    // A kinematic body is moved by code alone: the wheels would divide by its zero mass.
    if (m.chassis->isStaticOrKinematicObject()) {
        // The vehicle is only unregistered, not destroyed, so a body that turns dynamic again
        // carries on with the same wheels.
        m.StopActing();
        return State::Held;
    }
    if (!m.acting) {
        world->bulletWorld().addAction(m.vehicle.get());
        m.acting = true;
    }
    if (m.chassis->getActivationState() != DISABLE_DEACTIVATION) {
        // A parked car must still feel its throttle: Bullet does not wake a body for actions.
        m.chassis->forceActivationState(DISABLE_DEACTIVATION);
    }
    // Read again each step, so moving the car to another layer changes what its wheels stand on at
    // once.
    m.raycaster->mask = world->CollisionMaskOf(body.gameObject()->layer());
    return State::Driving;
}

int RaycastVehicle::wheelCount() const {
    return impl_->vehicle ? impl_->vehicle->getNumWheels() : 0;
}

void RaycastVehicle::SetSteering(int wheel, float degrees) {
    impl_->vehicle->setSteeringValue(degrees * Mathf::Deg2Rad, wheel);
}

void RaycastVehicle::SetEngineForce(int wheel, float newtons) {
    impl_->vehicle->applyEngineForce(newtons, wheel);
}

void RaycastVehicle::SetBrake(int wheel, float newtons, float stepSeconds) {
    // Force times time is the impulse Bullet expects: 2250 N over 0.02 s is 45 newton seconds.
    impl_->vehicle->setBrake(newtons * stepSeconds, wheel);
}

void RaycastVehicle::SetFrictionSlip(int wheel, float slip) {
    impl_->vehicle->getWheelInfo(wheel).m_frictionSlip = slip;
}

bool RaycastVehicle::WheelOnGround(int wheel) const {
    return impl_->vehicle && impl_->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

void RaycastVehicle::WheelPose(int wheel, Vector3& position, Quaternion& rotation) const {
    btRaycastVehicle& v = *impl_->vehicle;
    // Works the pose out from the latest suspension length, steering and spin. Passing false uses
    // the body's simulated transform instead of the interpolated one from its motion state.
    v.updateWheelTransform(wheel, false);
    const btTransform& pose = v.getWheelTransformWS(wheel);
    position = FromBt(pose.getOrigin());
    rotation = FromBt(pose.getRotation());
}

// A rest length of 0.30 with the spring now at 0.22 gives 0.08; a spring at rest length gives 0.
float RaycastVehicle::SuspensionCompression(int wheel) const {
    const btWheelInfo& info = impl_->vehicle->getWheelInfo(wheel);
    return float(info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength);
}

} // namespace cd
