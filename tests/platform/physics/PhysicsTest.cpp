/*
 * Checks the physics layer by building small scenes in a Runtime, advancing them frame by frame
 * and comparing positions, velocities, recorded callbacks and query results with numbers worked
 * out from the geometry. Helpers place objects, add colliders and launch bodies free of gravity,
 * so that a test can tell in advance where and when two shapes meet. A journal component on one or
 * both sides of a contact keeps the callbacks in the order they arrived. Each scene lives in a
 * Runtime local to its test, and the static Physics queries are asked while that Runtime exists.
 * Tables of cases drive the parameterised tests, and a case's name becomes part of the test's
 * name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {

// Records every trigger and hit callback of its object; can act from inside OnTriggerEnter.
class ContactJournal : public Component {
    // The journal is an ordinary component, so it hears callbacks only for the object it is added
    // to. A test that needs both views of a contact adds one journal to each side.
    CD_COMPONENT(ContactJournal, Component)
public:
    // The collider pointers are borrowed. They are good for comparing identity, but must not be
    // followed once the collider may have been destroyed.
    struct Entry {
        std::string kind; // "enter", "exit", "hit"
        Collider* other;
        // Filled only for "hit" entries; trigger entries leave it value-initialised.
        Collision hit;
    };
    std::vector<Entry> entries;
    std::vector<std::string>* mirror = nullptr; // outlives the journal
    // Left empty by tests that only listen. When set, it may hide or destroy either side of the
    // contact while the callback is still running.
    std::function<void(ContactJournal&, Collider*)> onEnter;

    // The entry is noted before the hook runs. If the hook hides the object and a leave follows,
    // the journal still reads enter, then exit.
    void OnTriggerEnter(Collider* other) override {
        Note({"enter", other, {}});
        if (onEnter) {
            onEnter(*this, other);
        }
    }
    void OnTriggerExit(Collider* other) override { Note({"exit", other, {}}); }
    // The collider is copied into other as well, so a test can ask who was met in the same way for
    // hits and for triggers.
    void OnCollisionEnter(const Collision& hit) override { Note({"hit", hit.collider, hit}); }
    // The kind has to be copied to the mirror before the entry is moved into the list, because the
    // move may leave the string empty.
    void Note(Entry entry) {
        if (mirror) {
            mirror->push_back(entry.kind);
        }
        entries.push_back(std::move(entry));
    }
    // Reduces the journal to its sequence of kinds, so one comparison checks the number of
    // callbacks as well as their order.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Entry& e : entries) {
            kinds.push_back(e.kind);
        }
        return kinds;
    }
};
CD_REGISTER(ContactJournal)

namespace {

constexpr double kFrame = 1.0 / 60;
using Kinds = std::vector<std::string>;

// Adding 0.5 before the cast rounds to the nearest frame count instead of cutting down, so 0.1 s
// gives 6 frames and 3 s gives 180. Frames last 1/60 s while physics steps last 0.02 s, so the two
// do not pair up one to one: 180 frames cover about 150 steps. Tests that need exactly one step
// per frame call Frame(0.02) themselves.
void RunFor(Runtime& runtime, double seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
        runtime.Frame(kFrame);
    }
}

// The position and layer are set before the caller adds any collider, so a collider starts out
// with both already in place.
GameObject* Place(Runtime& runtime, const char* name, const Vector3& position, int layer = 0) {
    GameObject* object = runtime.CreateObject(name);
    object->transform().set_position(position);
    object->set_layer(layer);
    return object;
}

// The size and trigger flag are written after the component has been added, so these tests also
// count on the world reading the fields later than AddComponent. The box is returned so that
// callers can adjust it further or compare it with a reported collider.
BoxCollider* AddBox(GameObject* object, const Vector3& size, bool trigger = false) {
    auto* box = object->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return box;
}

// A body that flies straight at a constant speed.
Rigidbody* Launch(GameObject* object, const Vector3& velocity) {
    // Without gravity, the path is a straight line at the given velocity until something is hit,
    // and a body launched with zero velocity hovers where it was placed.
    auto* body = object->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->set_velocity(velocity);
    return body;
}

GameObject* Ball(Runtime& runtime, const Vector3& position, const Vector3& velocity,
                 int layer = 0) {
    GameObject* ball = Place(runtime, "Ball", position, layer);
    // With a radius of 0.5, a ball's centre is half a unit from a surface at first touch. The
    // tests below use this to work out contact positions.
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Launch(ball, velocity);
    return ball;
}

// ------------------------------------------------------------------ resting on the ground

struct GroundCase {
    // Passed on to gtest as the test's name suffix, so it must be unique within its table and hold
    // only letters, digits or underscores.
    const char* name;
    std::function<void(GameObject*)> make; // on an object at the origin
};

class GroundCases : public testing::TestWithParam<GroundCase> {};

// Each kind of ground has its top at y = 0, so a unit box must come to rest with its centre at
// 0.5. The checks on x and on speed catch a box that slides sideways or keeps jittering at the
// right height.
TEST_P(GroundCases, FallingBoxComesToRestOnIt) {
    Runtime runtime;
    GetParam().make(Place(runtime, "Ground", Vector3::zero()));
    // The box is off centre, yet its footprint, x from -0.2 to 0.8 and z from -0.7 to 0.3, still
    // covers the origin. On the two-triangle mesh it therefore lands across the shared diagonal
    // and rests on both triangles.
    GameObject* box = Place(runtime, "Box", {0.3f, 4, -0.2f});
    AddBox(box, Vector3::one());
    auto* body = box->AddComponent<Rigidbody>();
    RunFor(runtime, 3);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->transform().position().x, 0.3f, 0.01f);
    EXPECT_LT(body->velocity().Magnitude(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, GroundCases,
    testing::Values(GroundCase{"Box",
                               [](GameObject* g) {
                                   // The box is 1 thick, so lowering its centre by 0.5 puts the
                                   // top face at y = 0 while the object itself stays at the
                                   // origin.
                                   AddBox(g, {20, 1, 20})->center = {0, -0.5f, 0};
                               }},
                    GroundCase{"Plane", [](GameObject* g) { g->AddComponent<PlaneCollider>(); }},
                    GroundCase{
                        "BuiltInMesh",
                        [](GameObject* g) { g->AddComponent<MeshCollider>()->mesh = "Plane"; }},
                    GroundCase{"ScaledMeshData",
                               [](GameObject* g) {
                                   // The vertices reach only from -1 to 1, and the scale widens
                                   // the floor to -4 to 4. The mesh is also set after the scale,
                                   // so the collider has to combine the two.
                                   g->transform().set_localScale({4, 1, 4});
                                   g->AddComponent<MeshCollider>()->SetMesh(
                                       {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
                                       {0, 1, 2, 0, 2, 3});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ triggers

TEST(Physics, TriggerReportsEnterOnceAndLeaveOnceToBothSides) {
    Runtime runtime;
    GameObject* zone = Place(runtime, "Zone", Vector3::zero());
    Collider* zoneVolume = AddBox(zone, {2, 2, 2}, true);
    auto* zoneJournal = zone->AddComponent<ContactJournal>();
    GameObject* ball = Ball(runtime, {-5, 0, 0}, {5, 0, 0});
    auto* ballJournal = ball->AddComponent<ContactJournal>();

    RunFor(runtime, 3);

    // The assertion stops the test on a wrong sequence, so the indexing below never reads past the
    // end of the entries.
    ASSERT_EQ(zoneJournal->Kinds(), (Kinds{"enter", "exit"}));
    EXPECT_EQ(zoneJournal->entries[0].other, ball->GetComponent<Collider>());
    EXPECT_EQ(zoneJournal->entries[1].other, ball->GetComponent<Collider>());
    ASSERT_EQ(ballJournal->Kinds(), (Kinds{"enter", "exit"}));
    EXPECT_EQ(ballJournal->entries[0].other, zoneVolume);
    EXPECT_GT(ball->transform().position().x, 5) << "a trigger must not stop the body";
}

TEST(Physics, SwitchedOffTriggerIsNotInTheWorld) {
    Runtime runtime;
    GameObject* zone = Place(runtime, "Zone", Vector3::zero());
    AddBox(zone, {2, 2, 2}, true);
    auto* journal = zone->AddComponent<ContactJournal>();
    zone->SetActive(false);
    Ball(runtime, {-5, 0, 0}, {5, 0, 0});
    RunFor(runtime, 3);
    EXPECT_TRUE(journal->entries.empty());
    // The last argument includes triggers, so the zone would be found if it were still in the
    // world. The ray ends at x = 5, and the ball is near x = 10 by now, so it cannot be hit
    // instead.
    EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, Vector3::right(), 10, Physics::AllLayers, true));
}

// Switching a body off inside a zone counts as leaving it, so the zone's rule can undo what
// the enter did; switching it on again inside is a fresh enter.
TEST(Physics, SwitchingABodyOffInsideATriggerReportsTheLeave) {
    Runtime runtime;
    GameObject* zone = Place(runtime, "Zone", Vector3::zero());
    AddBox(zone, {4, 4, 4}, true);
    auto* journal = zone->AddComponent<ContactJournal>();
    // The ball starts at the centre of the zone and does not move, so a leave can come only from
    // switching it off, not from its motion.
    GameObject* ball = Ball(runtime, Vector3::zero(), Vector3::zero());
    RunFor(runtime, 0.1);
    ASSERT_EQ(journal->Kinds(), (Kinds{"enter"}));

    ball->SetActive(false);
    RunFor(runtime, 0.1);
    ASSERT_EQ(journal->Kinds(), (Kinds{"enter", "exit"}));
    // Switching off keeps the objects alive, so the pointer in the entry can still be compared
    // with the ball's collider.
    EXPECT_EQ(journal->entries[1].other, ball->GetComponent<Collider>());

    ball->SetActive(true);
    RunFor(runtime, 0.1);
    EXPECT_EQ(journal->Kinds(), (Kinds{"enter", "exit", "enter"}));
}

struct ReentryCase {
    const char* name;
    std::function<void(ContactJournal&, Collider*)> onEnter;
    Kinds heard; // by the zone, which may be gone by then
};

class TreeChangesInsideEnter : public testing::TestWithParam<ReentryCase> {};

// The zone hears its first enter and changes the scene from inside that callback. The expected
// lists then tell which of the remaining events of the step, and of later steps, still reach it.
TEST_P(TreeChangesInsideEnter, AreSafeAndReportedOnce) {
    Runtime runtime;
    GameObject* zone = Place(runtime, "Pickup", Vector3::zero());
    AddBox(zone, {2, 2, 2}, true);
    auto* journal = zone->AddComponent<ContactJournal>();
    Kinds heard;
    // The journal may be destroyed along with its zone during the run, so the result is read from
    // this list and not through the journal pointer.
    journal->mirror = &heard;
    journal->onEnter = GetParam().onEnter;
    // Two balls arrive in the same step, so the second enter comes after the change.
    Ball(runtime, {-3, 0.6f, 0}, {5, 0, 0});
    // The centres are 1.2 apart and the radii add up to 1, so the balls never touch each other.
    // Both reach the zone at x = -1.5 after 0.3 s and are at x = -0.5 when the run ends at 0.5 s.
    // They are still inside then, so an exit in the list comes from the change made in the
    // callback and not from flying out.
    Ball(runtime, {-3, -0.6f, 0}, {5, 0, 0});
    RunFor(runtime, 0.5);
    EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TreeChangesInsideEnter,
    testing::Values(
        // Its enter was heard, so its leave is too; the second ball's enter never happened.
        ReentryCase{"HideSelf",
                    [](ContactJournal& j, Collider*) { j.gameObject()->SetActive(false); },
                    {"enter", "exit"}},
        ReentryCase{
            "DisableOwnCollider",
            [](ContactJournal& j, Collider*) { j.GetComponent<Collider>()->set_enabled(false); },
            {"enter", "exit"}},
        // Destroys wait for the end of the frame; a destroyed side hears nothing more.
        ReentryCase{"DestroySelf",
                    [](ContactJournal& j, Collider*) { Destroy(j.gameObject()); },
                    {"enter", "enter"}},
        ReentryCase{"HideOther",
                    [](ContactJournal&, Collider* other) { other->gameObject()->SetActive(false); },
                    {"enter", "enter", "exit", "exit"}},
        ReentryCase{"DestroyOtherCollider",
                    [](ContactJournal&, Collider* other) { Destroy(other); },
                    {"enter", "enter"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ layers and hits

struct LayerCase {
    const char* name;
    // Tells whether the layer pair is ignored before the colliders exist or only once they are in
    // the world. The second case shows that the rule also reaches objects that have already been
    // added.
    bool ignoreBeforeObjects;
    bool ignoreAfterObjects;
    bool passes;
};

class LayerCases : public testing::TestWithParam<LayerCase> {};

// The boundary fills x from 2.5 to 3.5. A ball of radius 0.5 that is stopped stays near x = 2,
// while one that passes is near x = 10 after a second. The limit of 4 is where the ball has just
// cleared the far face.
TEST_P(LayerCases, BoundaryStopsABodyUnlessTheirLayersIgnoreEachOther) {
    const LayerCase& c = GetParam();
    Runtime runtime;
    if (c.ignoreBeforeObjects) {
        Physics::IgnoreLayerCollision(12, 13);
    }
    AddBox(Place(runtime, "Boundary", {3, 0, 0}, 13), {1, 10, 10});
    GameObject* walker = Ball(runtime, Vector3::zero(), {10, 0, 0}, 12);
    if (c.ignoreAfterObjects) {
        Physics::IgnoreLayerCollision(12, 13);
    }
    RunFor(runtime, 1);
    // The layers are asked for in the opposite order to the one they were set in, which checks
    // that the rule holds for the pair whichever layer is named first.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(13, 12),
              c.ignoreBeforeObjects || c.ignoreAfterObjects);
    EXPECT_EQ(walker->transform().position().x > 4, c.passes)
        << "x = " << walker->transform().position().x;
}

INSTANTIATE_TEST_SUITE_P(Physics, LayerCases,
                         testing::Values(LayerCase{"NotIgnored", false, false, false},
                                         LayerCase{"IgnoredFirst", true, false, true},
                                         LayerCase{"IgnoredForExistingBodies", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Relative velocity is the other side's velocity minus the listener's own. The car at 12 units per
// second sees the standing wall come at about -12 in x, and the wall sees the car come at about
// +12. The limits of 10 leave room for solver effects.
TEST(Physics, HitReportsRelativeVelocityAndBothSides) {
    Runtime runtime;
    GameObject* wall = Place(runtime, "Wall", {3, 0, 0});
    Collider* wallCollider = AddBox(wall, {1, 4, 4});
    auto* wallJournal = wall->AddComponent<ContactJournal>();
    GameObject* car = Place(runtime, "Car", Vector3::zero());
    Collider* carCollider = AddBox(car, Vector3::one());
    Rigidbody* carBody = Launch(car, {12, 0, 0});
    auto* carJournal = car->AddComponent<ContactJournal>();

    RunFor(runtime, 1);

    ASSERT_EQ(carJournal->Kinds(), (Kinds{"hit"}));
    const Collision& carSees = carJournal->entries[0].hit;
    EXPECT_EQ(carSees.collider, wallCollider);
    // The wall has no Rigidbody, so its side of the hit carries a collider and an object but no
    // body.
    EXPECT_EQ(carSees.rigidbody, nullptr);
    EXPECT_EQ(carSees.gameObject, wall);
    EXPECT_GT(carSees.relativeVelocity.Magnitude(), 10);
    EXPECT_LT(carSees.relativeVelocity.x, 0) << "the wall comes at the car";

    ASSERT_EQ(wallJournal->Kinds(), (Kinds{"hit"}));
    const Collision& wallSees = wallJournal->entries[0].hit;
    EXPECT_EQ(wallSees.collider, carCollider);
    EXPECT_EQ(wallSees.rigidbody, carBody);
    EXPECT_GT(wallSees.relativeVelocity.x, 10);
    ASSERT_FALSE(wallSees.contacts.empty());
    EXPECT_GT(wallSees.contacts[0].normal.x, 0.9f) << "out of the car, into the wall";
    // Inside the overlap: the car travels 0.24 m per step, so it meets the wall part-way in.
    EXPECT_NEAR(wallSees.contacts[0].point.x, 2.62f, 0.13f);
    EXPECT_GT(wallSees.impulse.x, 0) << "the car pushes the wall";
    // Half a car in front of the wall's face puts the centre at x = 2.0, so 2.1 allows only a
    // slight overlap.
    EXPECT_LT(car->transform().position().x, 2.1f) << "the wall stops the car";
}

// Hits are built only for sides that hear them: a listener on either side, whichever of the
// two was switched on first, still gets the whole hit.
struct OneSidedCase {
    const char* name;
    bool carFirst; // switched on before the wall
};

class OneSidedHits : public testing::TestWithParam<OneSidedCase> {};

TEST_P(OneSidedHits, ReachTheOnlyListenerComplete) {
    Runtime runtime;
    // Building the wall is put in a lambda so that the same wall can be made either before or
    // after the car, with nothing else changed between the two cases.
    auto makeWall = [&] { AddBox(Place(runtime, "Wall", {3, 0, 0}), {1, 4, 4}); };
    if (!GetParam().carFirst) {
        makeWall();
    }
    GameObject* car = Place(runtime, "Car", Vector3::zero());
    AddBox(car, Vector3::one());
    Launch(car, {12, 0, 0});
    auto* journal = car->AddComponent<ContactJournal>();
    if (GetParam().carFirst) {
        makeWall();
    }

    RunFor(runtime, 1);

    ASSERT_EQ(journal->Kinds(), (Kinds{"hit"}));
    const Collision& hit = journal->entries[0].hit;
    EXPECT_EQ(hit.gameObject, runtime.Find("Wall"));
    // The sign must stay that of the listener's view in both orders. If the pair were reported
    // from the first object's side regardless of who listens, one of the two cases would see a
    // positive x here and a flipped normal below.
    EXPECT_LT(hit.relativeVelocity.x, -10);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_LT(hit.contacts[0].normal.x, -0.9f) << "out of the wall, into the car";
}

INSTANTIATE_TEST_SUITE_P(Physics, OneSidedHits,
                         testing::Values(OneSidedCase{"ListenerSwitchedOnFirst", true},
                                         OneSidedCase{"ListenerSwitchedOnSecond", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A walking volume leaves sleeping bodies asleep, yet still meets them.
TEST(Physics, MovedTriggerReportsASleepingBody) {
    Runtime runtime;
    GameObject* crate = Place(runtime, "Crate", {5, 0, 0});
    AddBox(crate, Vector3::one());
    auto* body = Launch(crate, Vector3::zero());
    GameObject* zone = Place(runtime, "Zone", Vector3::zero());
    AddBox(zone, {2, 2, 2}, true);
    auto* journal = zone->AddComponent<ContactJournal>();
    RunFor(runtime, 0.1);
    // The body is put to sleep explicitly, so the test does not depend on how long a resting body
    // takes to fall asleep by itself. The assertion after it makes sure that the setup worked
    // before the zone is moved.
    body->Sleep();
    ASSERT_TRUE(body->IsSleeping());

    // The zone now covers x from 3.5 to 5.5 and so contains the crate's 4.5 to 5.5. From the
    // origin it reached only to x = 1.
    zone->transform().set_position({4.5f, 0, 0});
    RunFor(runtime, 0.1);

    EXPECT_EQ(journal->Kinds(), (Kinds{"enter"}));
    EXPECT_TRUE(body->IsSleeping());
}

// A volume walking past a body, a few centimetres a step as a pedestrian's does, hears it
// enter when their shapes first meet and leave as soon as they part, not a little later.
TEST(Physics, WalkingTriggerEntersAndLeavesWhereTheShapesMeet) {
    Runtime runtime;
    GameObject* crate = Place(runtime, "Crate", {0, 0, 0});
    AddBox(crate, Vector3::one());
    Launch(crate, Vector3::zero());
    GameObject* walker = Place(runtime, "Walker", {-3, 0, 0});
    walker->AddComponent<SphereCollider>()->radius = 0.5f;
    walker->GetComponent<SphereCollider>()->isTrigger = true;
    auto* journal = walker->AddComponent<ContactJournal>();
    // One step before the walk lets the world take in both objects while they are still far apart,
    // so the journal starts out empty.
    runtime.Frame(0.02);
    // Touching from x = -1 to x = 1 (half a box and the sphere's radius either side).
    float enteredAt = 0, leftAt = 0;
    // Each move of 0.03 is followed by a frame of one step, so an event can be tied to the
    // position that caused it. The tolerance of 0.05 is less than two moves, which leaves no room
    // for an event that comes a couple of steps late.
    for (float x = -3; x < 3; x += 0.03f) {
        walker->transform().set_position({x, 0, 0});
        // A growing journal is how the loop notices an event, and x at that moment is then stored
        // as the place of the enter or the leave.
        const size_t before = journal->entries.size();
        runtime.Frame(0.02);
        if (journal->entries.size() > before) {
            (journal->entries.back().kind == "enter" ? enteredAt : leftAt) = x;
        }
    }
    EXPECT_EQ(journal->Kinds(), (Kinds{"enter", "exit"}));
    EXPECT_NEAR(enteredAt, -1.0f, 0.05f);
    EXPECT_NEAR(leftAt, 1.0f, 0.05f);
}

// A car's colliders sit on child objects; the body's object hears the hit, and the other side
// learns which child touched it.
TEST(Physics, ChildColliderOfABodyIsReportedAsItself) {
    Runtime runtime;
    GameObject* post = Place(runtime, "Post", {1, 0, 3});
    AddBox(post, {0.5f, 4, 0.5f});
    auto* postJournal = post->AddComponent<ContactJournal>();
    GameObject* car = Place(runtime, "Car", Vector3::zero());
    auto* carJournal = car->AddComponent<ContactJournal>();
    Collider* left = AddBox(runtime.CreateObject("Left", &car->transform()), Vector3::one());
    left->transform().set_localPosition({-1, 0, 0});
    Collider* right = AddBox(runtime.CreateObject("Right", &car->transform()), Vector3::one());
    right->transform().set_localPosition({1, 0, 0});
    // The body is added after both children have their colliders, so those colliders have to join
    // a body that appears later on their parent.
    Launch(car, {0, 0, 6});

    RunFor(runtime, 1);

    ASSERT_EQ(postJournal->Kinds(), (Kinds{"hit"}));
    EXPECT_EQ(postJournal->entries[0].other, right);
    // The collider in the hit is the child that touched, but the object in the hit is the one
    // carrying the body. Code that looks for the car's components can therefore start from
    // gameObject.
    EXPECT_EQ(postJournal->entries[0].hit.gameObject, car);
    ASSERT_EQ(carJournal->Kinds(), (Kinds{"hit"}));
    // The car object has no collider of its own, so thisCollider is how the listener learns which
    // of its parts was struck.
    EXPECT_EQ(carJournal->entries[0].hit.contacts.at(0).thisCollider, right);
    EXPECT_EQ(right->attachedRigidbody(), car->GetComponent<Rigidbody>());
}

// ------------------------------------------------------------------ queries

struct RayCase {
    const char* name;
    // A bit mask with one bit for each layer: 1 << 10 selects layer 10 alone.
    int mask;
    bool includeTriggers;
    const char* expected; // object hit, or "" for none
};

class RaycastCases : public testing::TestWithParam<RayCase> {};

TEST_P(RaycastCases, HitsTheClosestColliderOnTheMask) {
    const RayCase& c = GetParam();
    Runtime runtime;
    // The fog is a trigger and stands in front of the solid boxes. It must be the closest hit when
    // triggers are included and must not hide the near box when they are not.
    AddBox(Place(runtime, "Fog", {2, 0, 0}, 9), {1, 4, 4}, true);
    AddBox(Place(runtime, "Near", {4, 0, 0}, 9), {1, 4, 4});
    AddBox(Place(runtime, "Far", {8, 0, 0}, 10), {1, 4, 4});
    RaycastHit hit;
    bool any =
        Physics::Raycast(Vector3::zero(), Vector3::right(), 20, hit, c.mask, c.includeTriggers);
    ASSERT_EQ(any, std::string(c.expected) != "");
    if (any) {
        EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
        // The boxes are 1 thick and the ray starts at the origin, so it meets a box half a unit
        // before its centre: 1.5 for the fog, 3.5 for the near box and 7.5 for the far one.
        EXPECT_NEAR(hit.distance, hit.collider->transform().position().x - 0.5f, 1e-3f);
        EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, RaycastCases,
                         testing::Values(RayCase{"AllLayers", Physics::AllLayers, false, "Near"},
                                         RayCase{"WithTriggers", Physics::AllLayers, true, "Fog"},
                                         RayCase{"OtherLayerOnly", 1 << 10, false, "Far"},
                                         RayCase{"EmptyLayer", 1 << 11, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// No frame runs between the move and the queries, so the queries themselves must bring the
// collider up to date. Here static means a collider without a body; the isStatic flag is not set.
TEST(Physics, QueriesSeeStaticCollidersWhereTheirTransformsAreNow) {
    Runtime runtime;
    GameObject* gate = Place(runtime, "Gate", {5, 0, 0});
    AddBox(gate, {1, 1, 1});
    runtime.Frame(kFrame);
    gate->transform().set_position({0, 0, 5});
    EXPECT_FALSE(Physics::Linecast(Vector3::zero(), {10, 0, 0}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(Vector3::zero(), {0, 0, 10}, hit));
    // The gate's centre is at z = 5 and it is 1 deep, so the line enters it at 4.5.
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(gate->GetComponent<Collider>()->bounds().center.z, 5, 1e-4f);
}

TEST(Physics, AStaticObjectIsPlacedWhenSwitchedOnAndNotFollowedMeanwhile) {
    Runtime runtime;
    GameObject* gate = Place(runtime, "Gate", {5, 0, 0});
    // The object is off while the flag is set and the box is added, so switching it on is the
    // single moment at which the complete object enters the world.
    gate->SetActive(false);
    gate->set_isStatic(true);
    AddBox(gate, {1, 1, 1});
    gate->SetActive(true);
    runtime.Frame(kFrame);
    EXPECT_TRUE(Physics::Linecast(Vector3::zero(), {10, 0, 0}));
    // Moved while on: static objects promise not to move, so the world keeps it where it was.
    gate->transform().set_position({0, 0, 5});
    runtime.Frame(kFrame);
    EXPECT_TRUE(Physics::Linecast(Vector3::zero(), {10, 0, 0}));
    EXPECT_FALSE(Physics::Linecast(Vector3::zero(), {0, 0, 10}));
    // Switched off and on, it is placed where it is now.
    gate->SetActive(false);
    gate->SetActive(true);
    // Asked without a frame in between, so switching the object on has to be enough for queries to
    // see it at its new place.
    EXPECT_FALSE(Physics::Linecast(Vector3::zero(), {10, 0, 0}));
    EXPECT_TRUE(Physics::Linecast(Vector3::zero(), {0, 0, 10}));
}

// Only a static object's colliders standing on their own are left unchecked: on a body they
// are still compared before each step, so a changed size is built.
TEST(Physics, StaticObjectOnABodyStillPicksUpColliderChanges) {
    Runtime runtime;
    GameObject* crate = Place(runtime, "Crate", Vector3::zero());
    crate->SetActive(false);
    crate->set_isStatic(true);
    BoxCollider* box = AddBox(crate, Vector3::one());
    crate->SetActive(true);
    // The body is kinematic so that the crate does not fall, which leaves the changed size as the
    // only thing that can alter the bounds or the ray's result.
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    runtime.Frame(kFrame);
    ASSERT_NEAR(box->bounds().size().x, 1, 0.1f);

    box->size = {3, 1, 1};
    runtime.Frame(kFrame);
    EXPECT_NEAR(box->bounds().size().x, 3, 0.1f);
    // The ray comes down at x = 1.3. The old box reached only to 0.5 and the new one reaches to
    // 1.5, so a hit proves that the shape itself was rebuilt and not just the reported bounds.
    EXPECT_TRUE(Physics::Raycast({1.3f, 10, 0}, -Vector3::up(), 20));
}

// Car2 is deliberately created before Car1, so a result sorted by name or by position would differ
// from the expected order. The car 30 units away is out of reach, and the walker is on another
// layer.
TEST(Physics, OverlapSphereFiltersByLayerInSwitchOnOrder) {
    Runtime runtime;
    GameObject* car2 = Place(runtime, "Car2", {1, 0, 0}, 8);
    car2->AddComponent<SphereCollider>();
    GameObject* car1 = Place(runtime, "Car1", {-1, 0, 0}, 8);
    car1->AddComponent<CapsuleCollider>();
    Place(runtime, "Walker", {0, 0, 1}, 12)->AddComponent<SphereCollider>();
    Place(runtime, "FarCar", {30, 0, 0}, 8)->AddComponent<SphereCollider>();
    Place(runtime, "Zone", {0, 0, -1}, 8)->AddComponent<SphereCollider>()->isTrigger = true;

    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) {
            out.push_back(c->gameObject()->name());
        }
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3::zero(), 5, 1 << 8)),
              (std::vector<std::string>{"Car2", "Car1"}));
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3::zero(), 5, 1 << 8, true)),
              (std::vector<std::string>{"Car2", "Car1", "Zone"}));
    // Without a mask all layers count, and triggers stay excluded by default, which leaves the two
    // cars and the walker.
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3::zero(), 5)).size(), 3u);
}

// What the queries below look for, on layer 8: a turned crate at the origin; a car at x = 20,
// a body with a box shell and a sphere on its roof (layer 12); a walker's capsule at x = 40;
// a mesh floor at x = 60.
void PlaceQueryTargets(Runtime& runtime, const Quaternion& crateTurn, const Quaternion& floorTurn) {
    GameObject* crate = Place(runtime, "Crate", Vector3::zero(), 8);
    crate->transform().set_rotation(crateTurn);
    AddBox(crate, {2, 2, 4});
    GameObject* car = Place(runtime, "Car", {20, 0, 0}, 8);
    car->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* shell = Place(runtime, "Shell", {20, 0, 0}, 8);
    // The shell is placed at x = 20 first and parented afterwards. The probes look for it at x =
    // 20, so parenting has to keep the world position.
    shell->transform().SetParent(&car->transform());
    AddBox(shell, {2, 1, 4});
    // The roof belongs to the same body as the shell but is on layer 12, so a mask has to be
    // applied to each collider and not to the body as a whole.
    GameObject* roof = Place(runtime, "Roof", {20, 1, 0}, 12);
    roof->transform().SetParent(&car->transform());
    roof->AddComponent<SphereCollider>()->radius = 0.5f;
    GameObject* walker = Place(runtime, "Walker", {40, 0, 0}, 8);
    walker->AddComponent<Rigidbody>()->isKinematic = true;
    walker->AddComponent<CapsuleCollider>()->height = 2;
    GameObject* floor = Place(runtime, "Floor", {60, 0, 0}, 8);
    floor->transform().set_rotation(floorTurn);
    floor->AddComponent<MeshCollider>()->mesh = "Plane";
}

// The sphere meets each collider at its surface, not merely its bounding box, whether the
// collider is static, one of a body's several, a capsule or a mesh.
TEST(Physics, OverlapSphereMeetsCollidersAtTheirSurface) {
    Runtime runtime;
    const Quaternion turn = Quaternion::Euler({0, 30, 0});
    PlaceQueryTargets(runtime, turn, Quaternion::identity());
    runtime.Frame(kFrame);

    // Probe positions are given in the crate's turned frame. The crate is 2 wide, so its side face
    // is 1 unit from the origin in this direction, and its corner lies at half its size, (1, 1,
    // 2).
    const Vector3 side = turn * Vector3::right();
    const Vector3 corner = turn * Vector3(1, 1, 2);
    struct Probe {
        Vector3 centre;
        float radius;
        int mask;
        std::vector<std::string> found;
    };
    // Most probes come in pairs that bracket a surface. At side * 1.3 the gap to the crate is 0.3,
    // so a radius of 0.31 touches and 0.29 does not. The walker's top is at y = 1 and its side at
    // x = 40.5, which gives the same gap of 0.3, and the shell's underside at y = -0.5 does too.
    // The floor is at y = 0, so a radius of 0.5 reaches it from 0.4 but not from 0.6.
    const std::vector<Probe> probes = {
        {side * 1.3f, 0.31f, 1 << 8, {"Crate"}},
        {side * 1.3f, 0.29f, 1 << 8, {}},
        // Its box overlaps the crate's corner; the sphere itself stays clear of it.
        {corner + corner.Normalized() * 0.35f, 0.3f, 1 << 8, {}},
        {corner * 0.95f, 0.1f, 1 << 8, {"Crate"}},
        {{20, -0.8f, 0}, 0.31f, 1 << 8, {"Shell"}},
        {{20, -0.8f, 0}, 0.29f, 1 << 8, {}},
        {{20, 1.2f, 0}, 1.0f, 1 << 8, {"Shell"}},
        {{20, 1.2f, 0}, 1.0f, 1 << 12, {"Roof"}},
        {{20, 1.2f, 0}, 1.0f, Physics::AllLayers, {"Shell", "Roof"}},
        {{40, 1.3f, 0}, 0.31f, 1 << 8, {"Walker"}},
        {{40, 1.3f, 0}, 0.29f, 1 << 8, {}},
        {{40.8f, 0, 0}, 0.31f, 1 << 8, {"Walker"}},
        {{40.8f, 0, 0}, 0.29f, 1 << 8, {}},
        {{60, 0.4f, 0}, 0.5f, 1 << 8, {"Floor"}},
        {{60, 0.6f, 0}, 0.5f, 1 << 8, {}},
    };
    for (const Probe& probe : probes) {
        std::vector<std::string> names;
        for (Collider* c : Physics::OverlapSphere(probe.centre, probe.radius, probe.mask)) {
            names.push_back(c->gameObject()->name());
        }
        // Compares names and order together, so with all layers the shell must come before the
        // roof, as they were switched on.
        EXPECT_EQ(names, probe.found)
            << "sphere of " << probe.radius << " at " << probe.centre.x << ", " << probe.centre.y
            << ", " << probe.centre.z << " on mask " << probe.mask;
    }
}

// A sphere cast stops where the sphere first touches something on the mask: where an overlap
// test of that sphere starts finding it. Boxes turned about two axes, a body's compound with a
// child on another layer, a capsule and a mesh, met face on, at edges and corners and missed;
// a crowd on another layer makes the queries over layer 8 walk its few objects alone.
TEST(Physics, SphereCastStopsWhereTheSphereStartsToOverlap) {
    Runtime runtime;
    // Sixty kerbs in a grid of ten by six, 12 units apart and centred at y = -4. They stay on
    // layer 0, so the casts over layer 8 must not report them, while the casts over all layers
    // may.
    for (int i = 0; i < 60; ++i) {
        AddBox(Place(runtime, "Kerb", {float(i % 10) * 12 - 60, -4, float(i / 10) * 12 - 30}),
               {2, 0.3f, 2});
    }
    PlaceQueryTargets(runtime, Quaternion::Euler({0, 30, 20}), Quaternion::Euler({10, 0, 0}));
    runtime.Frame(kFrame);

    // Finds the reference answer with overlap tests alone, so the cast is checked against a
    // separate query. It returns the first touching distance, 0 if the sphere touches at the
    // start, or -1 if it touches nothing along the way. The name is written only when something is
    // found.
    auto firstOverlap = [](const Vector3& from, const Vector3& dir, float radius, int mask,
                           float length, std::string& name) {
        auto touching = [&](float s) {
            auto found = Physics::OverlapSphere(from + dir * s, radius, mask);
            if (!found.empty()) {
                name = found.front()->gameObject()->name();
            }
            return !found.empty();
        };
        if (touching(0)) {
            return 0.0f;
        }
        for (float s = 0.02f; s <= length; s += 0.02f) {
            if (touching(s)) {
                // Halves the last stride of 0.02 twenty times. Throughout, clear is a distance
                // without contact and touch is one with contact, so the first contact stays
                // between them, and the gap shrinks to the limit of float precision.
                float clear = s - 0.02f, touch = s;
                for (int i = 0; i < 20; ++i) {
                    const float mid = (clear + touch) / 2;
                    (touching(mid) ? touch : clear) = mid;
                }
                touching(touch);
                return touch;
            }
        }
        return -1.0f;
    };

    const Vector3 targets[] = {{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {40, 0, 0}, {60, 0, 0}};
    // The fixed starting value makes the run draw its casts from the same sequence each time, so a
    // failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2 to the
        // power 24 gives a value from 0 to just under 1, and the last step stretches that to -1 to
        // just under 1. The multiplication before it is meant to wrap, which is well defined for
        // unsigned integers.
        return float(seed >> 8) / float(1u << 24) * 2 - 1;
    };
    int hits = 0, misses = 0;
    for (const Vector3& target : targets) {
        for (int k = 0; k < 16; ++k) {
            const Vector3 dir = Vector3(next(), next() * 0.6f, next()).Normalized();
            const Vector3 across = Vector3(next(), next(), next()) * 2.5f;
            // Subtracting the part of across that lies along dir leaves only a sideways offset.
            // The sphere's path thus passes beside the target at its 8 unit mark by that offset,
            // which yields near hits, grazes and misses, and the cast length of 12 carries it 4
            // units further.
            const Vector3 from = target - dir * 8 + (across - dir * Vector3::Dot(across, dir));
            // The radius alternates with k, and every fourth cast, k = 3, 7, 11 and 15, looks at
            // all layers. In those casts the roof and the kerbs can be met too.
            const float radius = k % 2 ? 0.8f : 0.3f;
            const int mask = k % 4 == 3 ? Physics::AllLayers : 1 << 8;
            std::string expected;
            const float reference = firstOverlap(from, dir, radius, mask, 12, expected);
            RaycastHit hit;
            const bool cast = Physics::SphereCast(from, radius, dir, 12, hit, mask);
            SCOPED_TRACE(testing::Message()
                         << "from " << from.x << ", " << from.y << ", " << from.z << " along "
                         << dir.x << ", " << dir.y << ", " << dir.z << " radius " << radius);
            if (reference < 0) {
                ++misses;
                // The streamed text is evaluated only if the expectation fails, which means that
                // the cast did hit something. The collider is therefore not read after a correct
                // miss.
                EXPECT_FALSE(cast) << "hit " << hit.collider->gameObject()->name();
                continue;
            }
            ++hits;
            ASSERT_TRUE(cast) << "should meet " << expected << " at " << reference;
            // The tolerance of 0.005 is a quarter of the search stride, so the cast is held to the
            // refined distance and not just to the right stride.
            EXPECT_NEAR(hit.distance, reference, 0.005f);
            EXPECT_EQ(hit.collider->gameObject()->name(), expected);
        }
    }
    // The table must hold both kinds for the comparison to mean anything.
    EXPECT_GT(hits, 30);
    EXPECT_GT(misses, 10);
}

// ------------------------------------------------------------------ bodies

struct ForceCase {
    ForceMode mode;
    // With 4 units on 2 kg for 0.02 s, Force gives 4 / 2 * 0.02 = 0.04 and Acceleration ignores
    // the mass and gives 4 * 0.02 = 0.08. Impulse gives 4 / 2 = 2, and VelocityChange ignores both
    // mass and time and gives 4.
    float expectedSpeed; // after one 0.02 s step, 4 units on a 2 kg body
};

class ForceModes : public testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeSpeedAsDocumented) {
    Runtime runtime;
    GameObject* block = Place(runtime, "Block", Vector3::zero());
    AddBox(block, Vector3::one());
    auto* body = Launch(block, Vector3::zero());
    // The mass is changed before the force is added, so the expected speeds hold whether the mass
    // is read at the call or at the step.
    body->mass = 2;
    body->AddForce({4, 0, 0}, GetParam().mode);
    // Exactly one step. Over a longer frame a one-off force could not be told from one that keeps
    // being applied.
    runtime.Frame(0.02);
    EXPECT_NEAR(body->velocity().x, GetParam().expectedSpeed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ForceModes,
                         testing::Values(ForceCase{ForceMode::Force, 0.04f},
                                         ForceCase{ForceMode::Acceleration, 0.08f},
                                         ForceCase{ForceMode::Impulse, 2},
                                         ForceCase{ForceMode::VelocityChange, 4}));

// Gravity stays on here, so a y that remains at 5 proves that the constraint holds against a
// steady pull. The push along x must still carry the block 3 units in one second, since only y and
// the rotation are frozen.
TEST(Physics, ConstraintsHoldTheFrozenAxes) {
    Runtime runtime;
    GameObject* block = Place(runtime, "Block", {0, 5, 0});
    AddBox(block, Vector3::one());
    auto* body = block->AddComponent<Rigidbody>();
    RigidbodyConstraints parsed;
    std::string error;
    // Parsing comes from text with spaces around the bar, and writing gives the same flags back
    // without them. The check at the end therefore fixes the written form as well as the parsed
    // value.
    ASSERT_TRUE(ValueTypeOf<RigidbodyConstraints>().FromText(
        &parsed, "FreezePositionY | FreezeRotation", error));
    body->constraints = parsed;
    body->AddTorque({0, 50, 0}, ForceMode::Impulse);
    body->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    RunFor(runtime, 1);
    EXPECT_NEAR(block->transform().position().y, 5, 1e-4f);
    EXPECT_NEAR(block->transform().position().x, 3, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(block->transform().rotation(), Quaternion::identity()), 0, 1e-3f);
    EXPECT_EQ(ValueTypeOf<RigidbodyConstraints>().ToText(&parsed),
              "FreezePositionY|FreezeRotation");
}

// The game holds the car still (kinematic) while it places it, then lets it go from rest.
TEST(Physics, KinematicBodyHoldsStillAndStartsFromRestWhenReleased) {
    Runtime runtime;
    AddBox(Place(runtime, "Ground", {0, -0.5f, 0}), {50, 1, 50});
    GameObject* car = Place(runtime, "Car", {0, 3, 0});
    AddBox(car, Vector3::one());
    auto* body = car->AddComponent<Rigidbody>();
    RunFor(runtime, 0.3);
    // A sideways speed is set just before the hold, so that any speed kept through the kinematic
    // phase would later show as a drift in x.
    body->set_velocity({10, 0, 0});
    body->isKinematic = true;
    RunFor(runtime, 0.5);
    const Vector3 held = car->transform().position();
    // A kinematic body can be placed through its transform. The next half second must neither pull
    // it back to its old pose nor let it fall.
    car->transform().set_position({20, 2, 0});
    RunFor(runtime, 0.5);
    EXPECT_EQ(car->transform().position(), (Vector3{20, 2, 0}));

    body->isKinematic = false;
    // Released at y = 2, the car has 1.5 units to drop before its centre is at 0.5 on the ground,
    // and the run is long enough for it to settle there.
    RunFor(runtime, 1.5);
    EXPECT_NEAR(car->transform().position().x, 20, 0.05f) << "no speed kept from before";
    EXPECT_NEAR(car->transform().position().y, 0.5f, 0.02f);
    EXPECT_GT(held.y, 0.5f);
}

TEST(Physics, KinematicMoveHitsWithItsOwnSpeed) {
    Runtime runtime;
    GameObject* hammer = Place(runtime, "Hammer", Vector3::zero());
    AddBox(hammer, Vector3::one());
    auto* body = hammer->AddComponent<Rigidbody>();
    body->isKinematic = true;
    GameObject* crate = Place(runtime, "Crate", {2, 0, 0});
    AddBox(crate, Vector3::one());
    Launch(crate, Vector3::zero());
    auto* journal = crate->AddComponent<ContactJournal>();
    for (int i = 1; i <= 30; ++i) {
        // The target moves 0.1 each 0.02 s step, and the world has to derive the 5 m/s from that,
        // because no velocity is ever set on the hammer. The faces meet when the hammer's centre
        // reaches x = 1, and the loop carries it on to x = 3.
        body->MovePosition({i * 0.1f, 0, 0}); // 5 m/s
        runtime.Frame(0.02);
    }
    ASSERT_FALSE(journal->entries.empty());
    // The crate is at rest and listens, so the relative velocity is the hammer's own speed,
    // positive because it comes from the negative side.
    EXPECT_NEAR(journal->entries[0].hit.relativeVelocity.x, 5, 0.3f);
    EXPECT_NEAR(hammer->transform().position().x, 3, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 3.4f) << "pushed out of the way";
}

// The collider first stands alone, then becomes part of the falling body, and stands alone again
// after the body is destroyed. The unchanged height shows that nothing moves it any more, and the
// ray shows that the collider was not removed together with the body.
TEST(Physics, ColliderJoinsABodyAddedLaterAndStaysWhenTheBodyGoes) {
    Runtime runtime;
    GameObject* crate = Place(runtime, "Crate", {0, 5, 0});
    AddBox(crate, Vector3::one());
    auto* body = crate->AddComponent<Rigidbody>();
    RunFor(runtime, 0.5);
    const float dropped = crate->transform().position().y;
    EXPECT_LT(dropped, 4);
    Destroy(body);
    RunFor(runtime, 0.5);
    EXPECT_EQ(crate->transform().position().y, dropped);
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, -Vector3::up(), 20));
}

TEST(Physics, TimeScaleZeroFreezesTheWorld) {
    Runtime runtime;
    GameObject* crate = Place(runtime, "Crate", {0, 5, 0});
    AddBox(crate, Vector3::one());
    crate->AddComponent<Rigidbody>();
    RunFor(runtime, 0.2);
    const Vector3 before = crate->transform().position();
    // The count of steps is compared as well as the position, since a world that kept stepping
    // with zero time would leave the crate in place and pass a check on position alone.
    const uint64_t steps = PhysicsWorld::Current().stepCount();
    runtime.clock().timeScale = 0;
    RunFor(runtime, 1);
    EXPECT_EQ(crate->transform().position(), before);
    EXPECT_EQ(PhysicsWorld::Current().stepCount(), steps);
    runtime.clock().timeScale = 1;
    // Time runs again after the pause, and the crate must go on falling, so the freeze must not
    // have put it out of the simulation.
    RunFor(runtime, 0.2);
    EXPECT_LT(crate->transform().position().y, before.y);
}

// Builds the whole scene in a Runtime of its own that ends with the function, so a second call
// starts anew. The crates are wider than the 0.7 and 0.4 offsets between them, so they tumble into
// one another, and small differences in the order of solving would spread into the final poses.
std::vector<float> TumbleAndRecord() {
    Runtime runtime;
    AddBox(Place(runtime, "Ground", {0, -0.5f, 0}), {30, 1, 30});
    for (int i = 0; i < 24; ++i) {
        GameObject* crate =
            Place(runtime, "Crate", {float(i % 4) * 0.7f, 1.0f + i * 0.8f, float(i % 3) * 0.4f});
        crate->transform().set_eulerAngles({float(i * 17), float(i * 29), float(i * 7)});
        AddBox(crate, {1, 0.6f, 0.8f});
        crate->AddComponent<Rigidbody>()->mass = 1 + i % 3;
    }
    RunFor(runtime, 3);
    std::vector<float> poses;
    for (GameObject* root : runtime.SceneRoots()) {
        const Vector3 p = root->transform().position();
        const Quaternion q = root->transform().rotation();
        // Seven floats for each root object, in the order SceneRoots gives them, so a change in
        // that order would count as a difference too.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST(Physics, SameRunTwiceEndsInBitwiseTheSamePoses) {
    const std::vector<float> first = TumbleAndRecord();
    const std::vector<float> second = TumbleAndRecord();
    // The sizes must match before the bytes are compared, because memcmp reads as many bytes from
    // the second buffer as the first one holds.
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 are equal as numbers but differ
    // here.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// ------------------------------------------------------------------ refusals

struct RefusalCase {
    const char* name;
    // Builds a collider that the world must refuse and returns it, so that the same collider can
    // be repaired by fix later.
    std::function<Collider*(GameObject*)> make;
    std::function<void(Collider*)> fix;
    const char* reason;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// A refused collider is missing from queries, has empty bounds and is reported with the path of
// its object. Once fixed, it must be found without a frame in between, so the query itself has to
// try the collider again.
TEST_P(Refusals, LogTheObjectPathAndKeepTheColliderOffUntilFixed) {
    const RefusalCase& c = GetParam();
    Runtime runtime;
    // The recorder has to exist before the bad collider is made, or an error logged early would be
    // missed.
    LogRecorder log;
    GameObject* parent = Place(runtime, "Street", {0, 0, 5});
    // The kerb is a child of an object at z = 5, which gives the log a path of two parts and puts
    // the kerb on the line that the queries below follow along z.
    GameObject* object = runtime.CreateObject("Kerb", &parent->transform());
    Collider* collider = c.make(object);
    runtime.Frame(0.02);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "on /Street/Kerb: "));
    EXPECT_TRUE(log.Contains(c.reason)) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 10}));
    EXPECT_EQ(collider->bounds().size(), Vector3::zero());
    // A second step looks at the same bad values again, and the count must stay at one.
    runtime.Frame(0.02);
    EXPECT_EQ(log.Count(c.reason), 1u) << "logged once, not every step";

    c.fix(collider);
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 10}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Refusals,
    testing::Values(RefusalCase{"FlatBox",
                                [](GameObject* o) {
                                    return AddBox(o, {0, 1, 1});
                                },
                                [](Collider* c) {
                                    // The cast relies on make and fix coming from the same case,
                                    // so the collider handed in is known to be a box. The same
                                    // pairing holds for the other cases that cast.
                                    static_cast<BoxCollider*>(c)->size = {1, 1, 1};
                                },
                                "size (0, 1, 1) must be positive"},
                    RefusalCase{"ZeroSphere",
                                [](GameObject* o) {
                                    auto* s = o->AddComponent<SphereCollider>();
                                    s->radius = 0;
                                    return s;
                                },
                                [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 1; },
                                "radius 0 must be positive"},
                    RefusalCase{
                        "NegativeCapsule",
                        [](GameObject* o) {
                            auto* s = o->AddComponent<CapsuleCollider>();
                            s->radius = -1;
                            return s;
                        },
                        [](Collider* c) { static_cast<CapsuleCollider*>(c)->radius = 0.3f; },
                        "must be positive"},
                    RefusalCase{"ScaledToNothing",
                                [](GameObject* o) {
                                    // The box itself has a valid size here, and it is the object's
                                    // scale of 0 in y that leaves it without volume. The fix
                                    // therefore changes the transform and not the collider, and
                                    // the world has to notice that as well.
                                    o->transform().set_localScale({1, 0, 1});
                                    return AddBox(o, Vector3::one());
                                },
                                [](Collider* c) { c->transform().set_localScale(Vector3::one()); },
                                "flattens it"},
                    RefusalCase{"UnknownMesh",
                                [](GameObject* o) {
                                    auto* m = o->AddComponent<MeshCollider>();
                                    m->mesh = "Road";
                                    return m;
                                },
                                [](Collider* c) { static_cast<MeshCollider*>(c)->mesh = "Cube"; },
                                "\"Road\" is not a built-in mesh"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cd::test
