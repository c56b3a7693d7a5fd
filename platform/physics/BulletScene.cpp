#include "platform/physics/BulletScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Transform.h"

namespace cd {
namespace {

constexpr int kSolverIterations = 10;
// A moving body's broadphase box reaches ahead by this share of its size, so that the box
// tree is searched again every few steps rather than every step.
constexpr btScalar kVelocityPrediction = 1;
constexpr btScalar kFriction = 0.6f;
// A trigger volume that moves every step (a walker's) hands the broadphase a box this much
// larger than itself, and a new one only when it leaves that: the broadphase's tree is then
// searched again every metre, not every step. The broadphase only proposes pairs and
// candidates; the tracker and the queries test the shape itself.
constexpr btScalar kMovingTriggerSlack = 1;
// Bullet's defaults (0.8 m/s for 2 s) would put a slowly rolling car to sleep.
constexpr btScalar kSleepLinear = 0.1f;
constexpr btScalar kSleepAngular = 0.1f;

btTransform Offset(const btVector3& by) {
    return btTransform(btQuaternion::getIdentity(), by);
}

btTransform ObjectPose(const Transform& t) {
    return ToBt(t.position(), t.rotation());
}

bool IsIdentity(const btTransform& t) {
    constexpr btScalar kEpsilon = 1e-6f;
    const btMatrix3x3& m = t.getBasis();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(m[i][j] - (i == j ? 1 : 0)) > kEpsilon) {
                return false;
            }
        }
    }
    return t.getOrigin().length2() <= kEpsilon * kEpsilon;
}

btTransform ShapePose(const ColliderRecord& record) {
    return ObjectPose(record.collider->transform()) * Offset(record.shape.center);
}

// Changes whenever a local pose on the chain changes or the chain itself is rebuilt, so a
// moved object (or a moved parent) is noticed without computing world poses every step.
uint64_t ChainStamp(const Transform* t, const Transform* stop) {
    uint64_t h = 1469598103934665603ull;
    for (; t && t != stop; t = t->parent()) {
        h = (h ^ (uint64_t(t->version()) << 32) ^ reinterpret_cast<uintptr_t>(t)) *
            1099511628211ull;
    }
    return h;
}

const Transform* BodyTransform(const ColliderRecord& record) {
    return record.body ? &record.body->rigidbody->transform() : nullptr;
}

// A collider on a body follows its place relative to the body; any other its world pose.
uint64_t StampOf(const ColliderRecord& record) {
    return record.body ? ChainStamp(&record.owner->transform(), BodyTransform(record))
                       : record.owner->transform().worldStamp();
}

template <class T> bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The nine entries bit for bit (a row's unused fourth float is left out).
bool SameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int row = 0; row < 3; ++row) {
        if (std::memcmp(&a[row][0], &b[row][0], 3 * sizeof(btScalar)) != 0) {
            return false;
        }
    }
    return true;
}

// Every collider is checked before every step, so the simple shapes are compared field by
// field, bit for bit, without building their geometry or calling through the vtable.
bool GeometryUnchanged(const ColliderRecord& record) {
    const ColliderGeometry& g = record.geometry;
    switch (g.shape) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(*record.collider);
        return Same(box.center, g.center) && Same(box.size, g.size);
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(*record.collider);
        return Same(sphere.center, g.center) && Same(sphere.radius, g.radius);
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(*record.collider);
        return Same(capsule.center, g.center) && Same(capsule.radius, g.radius) &&
               Same(capsule.height, g.height) && capsule.direction == g.direction;
    }
    case ColliderShape::Plane:
        return true;
    case ColliderShape::Mesh:
        break;
    }
    return record.collider->geometry() == g;
}

// The common case, kept small: nothing about the collider changed since it was placed.
bool Unchanged(const ColliderRecord& record) {
    return record.collider->isTrigger == record.isTrigger && StampOf(record) == record.stamp &&
           record.owner->layer() == record.layer && GeometryUnchanged(record);
}

// Whether the object and every parent are still active: while an object is switched off,
// its children still read active until the walk reaches them.
bool ActiveUpwards(const GameObject* object) {
    for (const Transform* t = &object->transform(); t; t = t->parent()) {
        if (!t->gameObject()->activeInHierarchy()) {
            return false;
        }
    }
    return true;
}

// Our drag divides the speed by (1 + drag × step) each step; Bullet's damping multiplies it by
// (1 - damping) per second. Same slowing for the fixed step.
btScalar DampingFor(float drag, float step) {
    if (drag <= 0 || step <= 0) {
        return 0;
    }
    return btScalar(1.0 - std::pow(1.0 / (1.0 + double(step) * drag), 1.0 / step));
}

btVector3 Factors(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                  RigidbodyConstraints z) {
    return {HasAny(c, x) ? 0.0f : 1.0f, HasAny(c, y) ? 0.0f : 1.0f, HasAny(c, z) ? 0.0f : 1.0f};
}

// A static trigger never reaches Bullet's narrowphase or solver (its pairs are tested by the
// contact tracker), so it lives in the broadphase alone: pairs and queries find it there, and
// the dynamics world's passes over all its objects (islands, boxes, kinematic state) skip the
// thousands of pickups and zones a city holds.
bool BroadphaseOnly(const btCollisionObject& object) {
    return object.isStaticObject() && !object.hasContactResponse();
}

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!object->isStaticOrKinematicObject()) {
            object->activate(true);
        }
        return true;
    }
};

} // namespace

// ------------------------------------------------------------------ construction

BulletScene::BulletScene()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
    // Several contact points at once against planes: a box landing flat on the ground plane
    // otherwise rocks on one point and creeps sideways.
    config_->setPlaneConvexMultipointIterations();
    world_->setGravity(ToBt(gravity_));
    // Static colliders keep their boxes until we move them ourselves: recomputing a thousand
    // trigger boxes every step would cost more than the step.
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = kSolverIterations;
    // One solver pass over every island: a city's many small islands (each parked car, each
    // crate) otherwise cost a solver set-up apiece.
    world_->getSimulationIslandManager()->setSplitIslands(false);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    broadphase_->setVelocityPrediction(kVelocityPrediction);
    dispatcher_->setNearCallback(&BulletScene::NearCallback);
}

BulletScene::~BulletScene() {
    for (auto& record : colliders_) {
        if (record->object) {
            RemoveObject(*record->object);
        }
        record->collider->world_ = nullptr;
        record->collider->record_ = nullptr;
    }
    for (auto& body : bodies_) {
        RemoveBody(*body);
        body->rigidbody->world_ = nullptr;
        body->rigidbody->record_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
}

// ------------------------------------------------------------------ handles

ObjectHandle BulletScene::Claim(ColliderRecord* collider, BodyRecord* body) {
    int slot;
    if (freeSlots_.empty()) {
        slot = static_cast<int>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[slot].collider = collider;
    slots_[slot].body = body;
    return {slot, slots_[slot].generation};
}

void BulletScene::Release(ObjectHandle handle) {
    Slot& slot = slots_[handle.slot];
    ++slot.generation;
    slot.collider = nullptr;
    slot.body = nullptr;
    freeSlots_.push_back(handle.slot);
}

void BulletScene::Tag(btCollisionObject& object, ObjectHandle handle, int ownerSlot) const {
    object.setUserIndex(handle.slot);
    object.setUserIndex2(handle.generation);
    object.setUserIndex3(ownerSlot); // the body it belongs to, so it never pairs with it
}

const ColliderRecord* BulletScene::Resolve(const btCollisionObject* object, int childIndex) const {
    const int index = object->getUserIndex();
    if (index < 0 || index >= static_cast<int>(slots_.size())) {
        return nullptr;
    }
    const Slot& slot = slots_[index];
    if (slot.generation != object->getUserIndex2()) {
        return nullptr;
    }
    if (slot.collider) {
        return slot.collider;
    }
    if (!slot.body || slot.body->solids.empty()) {
        return nullptr;
    }
    const auto& solids = slot.body->solids;
    // Compound contacts name their child; should an algorithm leave it unset, the pair is still
    // the body's rather than lost.
    return childIndex >= 0 && childIndex < static_cast<int>(solids.size()) ? solids[childIndex]
                                                                           : solids.front();
}

// Pairs the broadphase keeps: layers that collide, at least one side that moves, and a
// reason to look (a trigger, or a dynamic body that needs stopping). A body never pairs with
// its own triggers.
bool BulletScene::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                      btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
        return false;
    }
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (oa->getUserIndex3() >= 0 && oa->getUserIndex3() == ob->getUserIndex3()) {
        return false;
    }
    if (oa->isStaticObject() && ob->isStaticObject()) {
        return false;
    }
    if (!oa->hasContactResponse() || !ob->hasContactResponse()) {
        return true;
    }
    return !oa->isStaticOrKinematicObject() || !ob->isStaticOrKinematicObject();
}

// Trigger pairs only need a yes or no, which the contact tracker answers far more cheaply
// than Bullet's contact generation (deep overlaps would run EPA every step).
void BulletScene::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }
}

// ------------------------------------------------------------------ colliders

void BulletScene::Add(Collider& collider) {
    auto owned = std::make_unique<ColliderRecord>();
    ColliderRecord& record = *owned;
    record.collider = &collider;
    record.owner = collider.gameObject();
    record.staticOwner = record.owner->isStatic();
    record.serial = nextSerial_++;
    record.handle = Claim(&record, nullptr);
    collider.record_ = &record;
    colliders_.push_back(std::move(owned));
    record.isTrigger = collider.isTrigger;
    record.layer = collider.gameObject()->layer();
    Attach(record, NearestBody(collider, nullptr));
}

void BulletScene::Remove(Collider& collider, bool announce) {
    ColliderRecord* record = collider.record_;
    if (!record) {
        return;
    }
    tracker_.Forget(*record, announce);
    Detach(*record);
    Unwatch(*record);
    Release(record->handle);
    collider.record_ = nullptr;
    collider.world_ = nullptr;
    std::erase_if(colliders_, [record](const auto& r) { return r.get() == record; });
}

BodyRecord* BulletScene::NearestBody(const Collider& collider, const BodyRecord* excluded) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject()->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb && rb->record_ && rb->record_ != excluded) {
                return rb->record_;
            }
        }
    }
    return nullptr;
}

void BulletScene::Attach(ColliderRecord& record, BodyRecord* body) {
    record.body = body;
    if (body || !record.staticOwner) {
        Watch(record);
    }
    record.stamp = StampOf(record);
    if (!BuildShapeOf(record)) {
        // Refused (a bad size): it belongs to no body until it is fixed, so a body that goes
        // meanwhile leaves nothing pointing at it.
        record.body = nullptr;
        return;
    }
    if (body && !record.isTrigger) {
        body->solids.push_back(&record);
        body->shapeDirty = true;
        return;
    }
    if (body) {
        body->triggers.push_back(&record);
        body->triggersFollow = false;
        record.localToBody = LocalToBody(record);
    }
    CreateOwnObject(record);
}

void BulletScene::Detach(ColliderRecord& record) {
    if (BodyRecord* body = record.body) {
        if (std::erase(body->solids, &record) > 0) {
            body->shapeDirty = true;
            body->retired.push_back(std::move(record.shape));
        }
        std::erase(body->triggers, &record);
    }
    if (record.object) {
        RemoveObject(*record.object);
        record.object.reset();
    }
    record.shape = BuiltShape{};
    record.body = nullptr;
    record.childIndex = -1;
}

bool BulletScene::BuildShapeOf(ColliderRecord& record) {
    Collider& collider = *record.collider;
    record.geometry = collider.geometry();
    record.meshName = std::string(record.geometry.meshName);
    record.geometry.meshName = record.meshName;
    record.scale = collider.transform().lossyScale();
    std::string error;
    if (BuildShape(record.geometry, record.scale, record.body != nullptr, record.isTrigger,
                   record.shape, error)) {
        record.refusal.clear();
        return true;
    }
    if (!error.empty() && error != record.refusal) {
        Log::Error(collider.Type().name + " on " + collider.gameObject()->Path() + ": " + error +
                   "; the collider stays off");
    }
    record.refusal = error;
    return false;
}

void BulletScene::CreateOwnObject(ColliderRecord& record) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.shape.shape.get());
    object->setFriction(kFriction);
    int flags = 0;
    if (record.isTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (record.body) {
        // It rides on the body: Bullet must test it every step, as it moves.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        object->setActivationState(DISABLE_DEACTIVATION);
        object->setWorldTransform(record.body->body->getWorldTransform() * record.localToBody);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        object->setActivationState(ISLAND_SLEEPING);
        object->setWorldTransform(ShapePose(record));
    }
    object->setCollisionFlags(flags);
    Tag(*object, record.handle, record.body ? record.body->handle.slot : -1);
    record.object = std::move(object);
    AddObject(*record.object, record.layer);
    WakeAround(*record.object);
}

void BulletScene::Index(btCollisionObject& object, int layer) {
    byLayer_[size_t(layer)].push_back(&object);
}

void BulletScene::Unindex(btCollisionObject& object, int layer) {
    auto& objects = byLayer_[size_t(layer)];
    auto found = std::find(objects.begin(), objects.end(), &object);
    if (found != objects.end()) {
        *found = objects.back();
        objects.pop_back();
    }
}

void BulletScene::AddObject(btCollisionObject& object, int layer) {
    const int group = int(CollisionMatrix::Bit(layer)), mask = int(matrix_.MaskOf(layer));
    Index(object, layer);
    if (!BroadphaseOnly(object)) {
        world_->addCollisionObject(&object, group, mask);
        return;
    }
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    object.setBroadphaseHandle(broadphase_->createProxy(min, max,
                                                        object.getCollisionShape()->getShapeType(),
                                                        &object, group, mask, dispatcher_.get()));
    world_->updateSingleAabb(&object); // with the margin Bullet gives its own objects
}

void BulletScene::RemoveObject(btCollisionObject& object) {
    Unindex(object,
            std::countr_zero(uint32_t(object.getBroadphaseHandle()->m_collisionFilterGroup)));
    if (!BroadphaseOnly(object)) {
        world_->removeCollisionObject(&object);
        return;
    }
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    broadphase_->destroyProxy(proxy, dispatcher_.get());
    object.setBroadphaseHandle(nullptr);
}

// Sleeping bodies do not look for new contacts: wake those around a collider that appeared,
// moved or changed.
void BulletScene::WakeAround(const btCollisionObject& object) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    WakeCallback wake;
    broadphase_->aabbTest(min, max, wake);
}

// ------------------------------------------------------------------ bodies

void BulletScene::Add(Rigidbody& rigidbody) {
    auto owned = std::make_unique<BodyRecord>();
    BodyRecord& body = *owned;
    body.rigidbody = &rigidbody;
    body.serial = nextSerial_++;
    body.handle = Claim(nullptr, &body);
    body.compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, body.compound.get());
    info.m_friction = kFriction;
    body.body = std::make_unique<btRigidBody>(info);
    body.body->setFlags(body.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    Tag(*body.body, body.handle, body.handle.slot);
    body.layer = rigidbody.gameObject()->layer();
    body.stamp = rigidbody.transform().worldStamp();
    rigidbody.record_ = &body;
    bodies_.push_back(std::move(owned));
    AdoptColliders(body);
    Rebuild(body);
}

void BulletScene::Remove(Rigidbody& rigidbody) {
    BodyRecord* body = rigidbody.record_;
    if (!body) {
        return;
    }
    RemoveBody(*body);
    std::vector<ColliderRecord*> riders = body->solids;
    riders.insert(riders.end(), body->triggers.begin(), body->triggers.end());
    for (ColliderRecord* record : riders) {
        Detach(*record);
        // Colliders switched off along with the body go when their own OnDisable comes.
        if (ActiveUpwards(record->collider->gameObject())) {
            Attach(*record, NearestBody(*record->collider, body));
        }
    }
    Release(body->handle);
    rigidbody.record_ = nullptr;
    rigidbody.world_ = nullptr;
    std::erase_if(bodies_, [body](const auto& b) { return b.get() == body; });
}

// Colliders already switched on below the new body now move with it.
void BulletScene::AdoptColliders(BodyRecord& body) {
    auto colliders = body.rigidbody->gameObject()->GetComponentsInChildren<Collider>();
    for (Collider* collider : colliders) {
        ColliderRecord* record = collider->record_;
        if (record && record->body != &body && NearestBody(*collider, nullptr) == &body) {
            Detach(*record);
            Attach(*record, &body);
        }
    }
}

btTransform BulletScene::ComFrame(const BodyRecord& body) const {
    return ObjectPose(body.rigidbody->transform()) * Offset(body.comOffset);
}

btTransform BulletScene::LocalToBody(const ColliderRecord& record) const {
    return ComFrame(*record.body).inverse() * ShapePose(record);
}

// Rebuilds the body's compound shape from its colliders and places the body where its
// transform is. Bullet keeps per-pair state keyed to shapes, so the body leaves the world
// while its shape changes.
void BulletScene::Rebuild(BodyRecord& body) {
    RemoveBody(body);
    Rigidbody& rb = *body.rigidbody;
    body.comOffset = ToBt(Vector3::Scale(rb.centerOfMass, rb.transform().lossyScale()));
    auto compound = std::make_unique<btCompoundShape>(false, int(body.solids.size()));
    for (size_t i = 0; i < body.solids.size(); ++i) {
        ColliderRecord& record = *body.solids[i];
        record.localToBody = LocalToBody(record);
        record.childIndex = static_cast<int>(i);
        compound->addChildShape(record.localToBody, record.shape.shape.get());
    }
    for (ColliderRecord* record : body.triggers) {
        record->localToBody = LocalToBody(*record);
    }
    body.triggersFollow = false;
    body.usesCompound = body.solids.size() != 1 || !IsIdentity(body.solids[0]->localToBody);
    body.body->setCollisionShape(body.usesCompound ? compound.get()
                                                   : body.solids[0]->shape.shape.get());
    body.compound = std::move(compound);
    body.retired.clear();
    btTransform pose = ComFrame(body);
    body.body->setWorldTransform(pose);
    body.body->setInterpolationWorldTransform(pose);
    body.stamp = rb.transform().worldStamp();
    body.applied.step = -1; // forces every setting to be applied to the new shape
    ApplySettings(body, Read(rb));
    body.shapeDirty = false;
    AddBody(body);
    FollowBody(body);
}

BodySettings BulletScene::Read(const Rigidbody& rb) const {
    return {rb.mass,        rb.drag,        rb.angularDrag,  rb.useGravity,
            rb.isKinematic, rb.constraints, rb.centerOfMass, stepLength_};
}

void BulletScene::ApplySettings(BodyRecord& body, const BodySettings& settings) {
    btRigidBody& rb = *body.body;
    if (settings.mass > 0 && std::isfinite(settings.mass)) {
        body.validMass = settings.mass;
    } else if (!(settings.mass == body.refusedMass)) {
        body.refusedMass = settings.mass;
        Log::Error("Rigidbody on " + body.rigidbody->gameObject()->Path() + ": mass " +
                   detail::FloatText(settings.mass) + " must be positive; it stays " +
                   detail::FloatText(body.validMass));
    }
    const bool kinematicChanged = settings.isKinematic != body.applied.isKinematic;
    const bool wasInWorld = body.inWorld;
    if (kinematicChanged && wasInWorld) {
        RemoveBody(body);
    }
    ApplyKinematic(body, settings.isKinematic);
    if (kinematicChanged) {
        // A body switched either way starts from rest: a car made kinematic to be placed at a
        // start point must not drive off with the speed it had.
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    const RigidbodyConstraints c = settings.constraints;
    using RC = RigidbodyConstraints;
    rb.setLinearFactor(Factors(c, RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ));
    rb.setAngularFactor(Factors(c, RC::FreezeRotationX, RC::FreezeRotationY, RC::FreezeRotationZ));
    rb.setDamping(DampingFor(settings.drag, settings.step),
                  DampingFor(settings.angularDrag, settings.step));
    body.applied = settings;
    ApplyGravity(body);
    if (kinematicChanged && wasInWorld) {
        AddBody(body);
    }
    rb.activate(true);
}

void BulletScene::ApplyKinematic(BodyRecord& body, bool kinematic) {
    btRigidBody& rb = *body.body;
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks a massless body static; ours still moves with its transform.
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (!body.solids.empty()) {
            rb.getCollisionShape()->calculateLocalInertia(body.validMass, inertia);
        } else {
            inertia.setValue(0.1f, 0.1f, 0.1f); // a half-metre ball of unit mass
            inertia *= body.validMass;
        }
        rb.setMassProps(body.validMass, inertia);
        rb.setCollisionFlags(flags);
        if (rb.getActivationState() == DISABLE_DEACTIVATION) {
            rb.forceActivationState(ACTIVE_TAG);
        }
    }
    rb.updateInertiaTensor();
}

void BulletScene::ApplyGravity(BodyRecord& body) const {
    const bool on = body.applied.useGravity && !body.applied.isKinematic;
    body.body->setGravity(on ? ToBt(gravity_) : btVector3(0, 0, 0));
}

void BulletScene::AddBody(BodyRecord& body) {
    if (!body.inWorld) {
        world_->addRigidBody(body.body.get(), int(CollisionMatrix::Bit(body.layer)),
                             int(matrix_.MaskOf(body.layer)));
        Index(*body.body, body.layer);
        body.inWorld = true;
    }
}

void BulletScene::RemoveBody(BodyRecord& body) {
    if (body.inWorld) {
        // Joints go with the body: a joint left behind would act on a body outside the world,
        // or on freed memory once the body is gone.
        while (body.body->getNumConstraintRefs() > 0) {
            btTypedConstraint* joint = body.body->getConstraintRef(0);
            joint->setUserConstraintId(kJointLeftWorld);
            world_->removeConstraint(joint);
        }
        Unindex(*body.body, std::countr_zero(uint32_t(
                                body.body->getBroadphaseHandle()->m_collisionFilterGroup)));
        world_->removeRigidBody(body.body.get());
        body.inWorld = false;
    }
}

void BulletScene::Teleport(BodyRecord& body) {
    btTransform pose = ComFrame(body);
    body.body->setWorldTransform(pose);
    body.body->setInterpolationWorldTransform(pose);
    body.body->activate(true);
    if (body.inWorld) {
        world_->updateSingleAabb(body.body.get());
    }
}

// Kinematic bodies travel to the target during the step, so Bullet gives them the speed of
// the move; a dynamic body is simply placed.
void BulletScene::ApplyMoves(BodyRecord& body) {
    if (!body.movePosition && !body.moveRotation) {
        return;
    }
    btRigidBody& rb = *body.body;
    btTransform objectPose = rb.getWorldTransform() * Offset(-body.comOffset);
    if (body.movePosition) {
        objectPose.setOrigin(ToBt(*body.movePosition));
    }
    if (body.moveRotation) {
        objectPose.setRotation(ToBt(*body.moveRotation));
    }
    btTransform pose = objectPose * Offset(body.comOffset);
    rb.setWorldTransform(pose);
    if (!body.applied.isKinematic) {
        rb.setInterpolationWorldTransform(pose);
    }
    rb.activate(true);
    body.movePosition.reset();
    body.moveRotation.reset();
}

// Runs before and after every step and every query: a body that did not move since (parked,
// asleep, kinematic and still) leaves its triggers where they are.
void BulletScene::FollowBody(BodyRecord& body) {
    if (body.triggers.empty()) {
        return;
    }
    const btTransform& pose = body.body->getWorldTransform();
    if (body.triggersFollow && Same(pose, body.followedPose)) {
        return;
    }
    body.followedPose = pose;
    body.triggersFollow = true;
    for (ColliderRecord* record : body.triggers) {
        record->object->setWorldTransform(pose * record->localToBody);
    }
}

// ------------------------------------------------------------------ sync and step

void BulletScene::Watch(ColliderRecord& record) {
    if (record.watched) {
        return;
    }
    record.watched = true;
    auto at = std::lower_bound(
        watched_.begin(), watched_.end(), record.serial,
        [](const ColliderRecord* r, uint32_t serial) { return r->serial < serial; });
    watched_.insert(at, &record);
}

void BulletScene::Unwatch(ColliderRecord& record) {
    if (record.watched) {
        record.watched = false;
        std::erase(watched_, &record);
    }
}

// Every watched collider is compared with its component here before every step: the common
// case stays inline and small. A static object's collider that left its body drops out.
void BulletScene::SyncColliders() {
    size_t kept = 0;
    for (size_t i = 0; i < watched_.size(); ++i) {
        ColliderRecord& record = *watched_[i];
        if (record.staticOwner && !record.body) {
            record.watched = false; // promised not to change while active
            continue;
        }
        watched_[kept++] = &record;
        // Syncing may move this record to another body, never another into the list.
        if (!Unchanged(record)) {
            SyncCollider(record);
        }
    }
    watched_.resize(kept);
}

void BulletScene::Sync() {
    for (auto& body : bodies_) {
        SyncBody(*body);
    }
    SyncColliders();
    for (auto& body : bodies_) {
        if (body->shapeDirty) {
            Rebuild(*body);
        }
        ApplyMoves(*body);
        FollowBody(*body);
    }
}

void BulletScene::RefreshSettings(BodyRecord& body) {
    BodySettings settings = Read(*body.rigidbody);
    if (!(settings == body.applied)) {
        if (settings.centerOfMass != body.applied.centerOfMass) {
            body.shapeDirty = true;
        }
        ApplySettings(body, settings);
    }
}

void BulletScene::SyncBody(BodyRecord& body) {
    Rigidbody& rb = *body.rigidbody;
    RefreshSettings(body);
    const int layer = rb.gameObject()->layer();
    if (layer != body.layer) {
        body.layer = layer;
        RemoveBody(body);
        AddBody(body);
        body.body->activate(true);
    }
    const uint64_t stamp = rb.transform().worldStamp();
    if (stamp != body.stamp) {
        body.stamp = stamp;
        Teleport(body);
        // A new scale reaches every collider of the body.
        for (ColliderRecord* record : body.solids) {
            if (record->collider->transform().lossyScale() != record->scale) {
                body.shapeDirty = true;
            }
        }
    }
}

void BulletScene::SyncCollider(ColliderRecord& record) {
    Collider& collider = *record.collider;
    if (collider.isTrigger != record.isTrigger) {
        tracker_.Forget(record);
        Detach(record);
        record.isTrigger = collider.isTrigger;
        Attach(record, NearestBody(collider, nullptr));
        return;
    }
    const uint64_t stamp = StampOf(record);
    const bool moved = stamp != record.stamp;
    if (!GeometryUnchanged(record) ||
        (moved && collider.transform().lossyScale() != record.scale)) {
        BodyRecord* body = record.body ? record.body : NearestBody(collider, nullptr);
        Detach(record);
        Attach(record, body);
        return;
    }
    if (!record.built()) {
        return;
    }
    if (moved) {
        record.stamp = stamp;
        PlaceCollider(record);
    }
    const int layer = record.owner->layer();
    if (layer != record.layer) {
        record.layer = layer;
        if (record.object) {
            RemoveObject(*record.object);
            AddObject(*record.object, layer);
            WakeAround(*record.object);
        }
    }
}

void BulletScene::PlaceTriggerBox(btCollisionObject& object) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    btVector3 boxMin = proxy->m_aabbMin, boxMax = proxy->m_aabbMax;
    if (!(boxMin.x() <= min.x() && boxMin.y() <= min.y() && boxMin.z() <= min.z() &&
          boxMax.x() >= max.x() && boxMax.y() >= max.y() && boxMax.z() >= max.z())) {
        const btVector3 slack(kMovingTriggerSlack, kMovingTriggerSlack, kMovingTriggerSlack);
        boxMin = min - slack;
        boxMax = max + slack;
    }
    // Handed over every step, changed or not: a box the broadphase has not heard of for two
    // steps goes to its tree of things standing still, and leaves it again at a cost.
    broadphase_->setAabb(proxy, boxMin, boxMax, dispatcher_.get());
}

void BulletScene::PlaceCollider(ColliderRecord& record) {
    if (!record.body) {
        record.object->setWorldTransform(ShapePose(record));
        if (record.isTrigger && BroadphaseOnly(*record.object)) {
            PlaceTriggerBox(*record.object);
            return; // a moved trigger finds sleeping bodies by itself (below)
        }
        world_->updateSingleAabb(record.object.get());
        // A moved trigger finds sleeping bodies by itself (the broadphase pairs it with them
        // and the tracker tests every trigger pair), so walking volumes leave them asleep.
        if (!record.isTrigger) {
            WakeAround(*record.object);
        }
        return;
    }
    record.localToBody = LocalToBody(record);
    record.body->triggersFollow = false;
    if (record.childIndex < 0) {
        return; // a trigger: it follows the body before each step
    }
    if (record.body->usesCompound) {
        record.body->compound->updateChildTransform(record.childIndex, record.localToBody);
        record.body->body->activate(true);
    } else {
        record.body->shapeDirty = true; // no longer centred: it needs a compound
    }
}

void BulletScene::RecordStepVelocities() {
    for (auto& body : bodies_) {
        const btRigidBody& rb = *body->body;
        body->stepLinear = rb.getLinearVelocity();
        body->stepAngular = rb.getAngularVelocity();
        body->stepCentre = rb.getCenterOfMassPosition();
    }
}

// Most bodies turn about their object's origin: their pose needs no offset taken off.
btTransform BulletScene::ObjectPoseOf(const BodyRecord& body) {
    const btTransform& pose = body.body->getWorldTransform();
    return body.comOffset.isZero() ? pose : pose * Offset(-body.comOffset);
}

void BulletScene::WriteBack() {
    for (auto& body : bodies_) {
        const btRigidBody& rb = *body->body;
        if (!body->inWorld || !rb.isActive()) {
            continue;
        }
        if (body->applied.isKinematic && rb.getLinearVelocity().isZero() &&
            rb.getAngularVelocity().isZero()) {
            continue; // not moved this step: its transform already says where it is
        }
        const btTransform pose = ObjectPoseOf(*body);
        if (!SameBasis(pose.getBasis(), body->writtenBasis)) {
            body->writtenBasis = pose.getBasis();
            body->writtenRotation = FromBt(pose.getRotation());
        }
        Transform& t = body->rigidbody->transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), body->writtenRotation);
        body->stamp = t.worldStamp();
    }
}

void BulletScene::Step(float deltaTime) {
    stepLength_ = deltaTime;
    Sync();
    RecordStepVelocities();
    world_->stepSimulation(deltaTime, 0, deltaTime);
    WriteBack();
    // Triggers riding on bodies are tested where the step left their bodies.
    for (auto& body : bodies_) {
        FollowBody(*body);
    }
    ++steps_;
    tracker_.Collect(*this, *dispatcher_, pairCache());
    tracker_.Deliver();
}

btVector3 BulletScene::VelocityAt(const ColliderRecord& record, const btVector3& point) const {
    const BodyRecord* body = record.body;
    if (!body) {
        return {0, 0, 0};
    }
    const btRigidBody& rb = *body->body;
    if (body->applied.isKinematic) {
        // Bullet derives a kinematic body's speed from its move during the step.
        return rb.getLinearVelocity() +
               rb.getAngularVelocity().cross(point - rb.getCenterOfMassPosition());
    }
    return body->stepLinear + body->stepAngular.cross(point - body->stepCentre);
}

// ------------------------------------------------------------------ world settings

void BulletScene::SetIgnoreLayers(int layerA, int layerB, bool ignore) {
    if (matrix_.Ignores(layerA, layerB) == ignore) {
        return;
    }
    matrix_.SetIgnore(layerA, layerB, ignore);
    // Bullet reads the filter when a pair is made: objects on the two layers rejoin the world
    // so that existing pairs drop and newly allowed ones form.
    auto affected = [&](int layer) { return layer == layerA || layer == layerB; };
    for (auto& body : bodies_) {
        if (body->inWorld && affected(body->layer)) {
            RemoveBody(*body);
            AddBody(*body);
            body->body->activate(true);
        }
    }
    for (auto& record : colliders_) {
        if (record->object && affected(record->layer)) {
            RemoveObject(*record->object);
            AddObject(*record->object, record->layer);
            WakeAround(*record->object);
        }
    }
}

void BulletScene::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    for (auto& body : bodies_) {
        ApplyGravity(*body);
        body->body->activate(true);
    }
}

} // namespace cd
