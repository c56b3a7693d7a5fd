/*
 * Keeps up to carCount traffic cars on the lanes around a centre, the player where there is one.
 * Start fills the area with many attempts; after that, each check first removes the cars beyond
 * despawnRadius and then tries a few new spots. FillUp picks the spots and SpawnAt turns one into
 * a car with its own seed and plan. SpawnAt relies on FillUp having checked that a network is
 * loaded.
 */
#include "platform/traffic/TrafficSpawner.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/traffic/RoadNetwork.h"
#include "platform/traffic/TrafficCar.h"

namespace cd {

CD_REGISTER(TrafficSpawner)

namespace {
// A new car does not appear in the middle of a turn: lanes are used away from their ends.
constexpr float kEndMargin = 4;
// These count attempts, not cars: a rejected spot uses one up, which bounds the work of a check.
constexpr int kAttemptsPerCheck = 12;
constexpr int kAttemptsAtStart = 400;
} // namespace

void TrafficSpawner::Reflect(Reflector<TrafficSpawner>& r) {
    CD_FIELDS(r, carTemplates, carCount, spawnRadius, despawnRadius, minSpawnDistance, carSpacing,
              checkInterval, seed, player);
}

void TrafficSpawner::Awake() {
    GameObject* existing = Runtime::Current().Find(kContainerName);
    container_ = existing ? existing : Runtime::Current().CreateObject(kContainerName);
    random_ = static_cast<uint32_t>(seed) * 747796405u + 2891336453u;
}

void TrafficSpawner::Start() {
    FillUp(Centre(), kAttemptsAtStart);
}

void TrafficSpawner::Update() {
    sinceCheck_ += Time::deltaTime();
    if (sinceCheck_ < checkInterval) {
        return;
    }
    sinceCheck_ = 0;
    const Vector3 centre = Centre();
    RemoveFarCars(centre);
    FillUp(centre, kAttemptsPerCheck);
}

std::vector<TrafficCar*> TrafficSpawner::Cars() const {
    std::vector<TrafficCar*> cars;
    for (const Ref<TrafficCar>& car : cars_) {
        if (TrafficCar* c = car.get()) {
            cars.push_back(c);
        }
    }
    return cars;
}

// The player field comes first, then the first object tagged Player, then the spawner's own place.
Vector3 TrafficSpawner::Centre() const {
    if (GameObject* p = player.get()) {
        return p->transform().position();
    }
    auto players = Runtime::Current().FindGameObjectsWithTag("Player");
    return players.empty() ? transform().position() : players.front()->transform().position();
}

uint32_t TrafficSpawner::NextRandom() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_;
}

void TrafficSpawner::RemoveFarCars(const Vector3& centre) {
    // Entries already gone are dropped first, so the loop below can follow each Ref unchecked.
    // despawnRadius must not be below spawnRadius, or a new car could vanish at the next check.
    std::erase_if(cars_, [](const Ref<TrafficCar>& car) { return !car.get(); });
    for (const Ref<TrafficCar>& car : cars_) {
        if (Vector3::Distance(car->transform().position(), centre) > despawnRadius) {
            Destroy(car->gameObject());
        }
    }
}

bool TrafficSpawner::IsFree(const Vector3& point) const {
    for (const Ref<TrafficCar>& car : cars_) {
        if (car.get() && !car->gameObject()->IsDestroying() &&
            Vector3::Distance(car->transform().position(), point) < carSpacing) {
            return false;
        }
    }
    return true;
}

// Candidate spots are drawn lane by lane in proportion to length, so long roads get more cars.
void TrafficSpawner::FillUp(const Vector3& centre, int attempts) {
    RoadNetwork* network = RoadNetwork::Current();
    if (!network || !network->IsLoaded() || carTemplates.empty()) {
        return;
    }
    const RoadGraph& graph = network->graph();
    float total = 0;
    for (const RoadGraph::Lane& lane : graph.lanes()) {
        total += lane.length();
    }
    // Cars just marked for destruction are dropped too, so they free their place in carCount
    // within the same check.
    std::erase_if(cars_, [](const Ref<TrafficCar>& car) {
        return !car.get() || car->gameObject()->IsDestroying();
    });
    for (int i = 0;
         i < attempts && static_cast<int>(cars_.size()) < carCount && !carTemplates.empty(); ++i) {
        float pick = NextUnit() * total;
        int lane = 0;
        // With lanes of 100, 50 and 50 m, a pick of 120 leaves 20 after the first and lands on the
        // second. The index test keeps rounding from running past the last lane.
        while (lane + 1 < static_cast<int>(graph.lanes().size()) &&
               pick > graph.lanes()[static_cast<size_t>(lane)].length()) {
            pick -= graph.lanes()[static_cast<size_t>(lane)].length();
            ++lane;
        }
        const float length = graph.lanes()[static_cast<size_t>(lane)].length();
        const float margin = network->turnRadius + kEndMargin;
        // With turnRadius 7 the margin is 11 m, so lanes of 22 m or less get no cars and a 100 m
        // lane uses 11 to 89.
        if (length <= 2 * margin) {
            continue;
        }
        const float along = margin + NextUnit() * (length - 2 * margin);
        const Vector3 spot = graph.PointOnLane(lane, along);
        const float distance = Vector3::Distance(spot, centre);
        if (distance < minSpawnDistance || distance > spawnRadius || !IsFree(spot)) {
            continue;
        }
        SpawnAt(lane, along);
    }
}

bool TrafficSpawner::SpawnAt(int lane, float along) {
    const RoadGraph& graph = RoadNetwork::Current()->graph();
    // Templates take turns. The reference points into the vector, so prefab must not be used after
    // the erase below.
    const auto& prefab = carTemplates[nextTemplate_++ % carTemplates.size()];
    if (!prefab) {
        return false;
    }
    const Vector3 position = graph.PointOnLane(lane, along);
    const Quaternion rotation =
        Quaternion::LookRotation(graph.lanes()[static_cast<size_t>(lane)].direction());
    GameObject* copy =
        Runtime::Current().Instantiate(*prefab, position, rotation, &container_->transform());
    if (!copy) {
        return false;
    }
    auto* car = copy->GetComponent<TrafficCar>();
    if (!car) {
        Log::Error("TrafficSpawner on " + gameObject()->Path() + ": template \"" +
                   prefab->assetName() + "\" has no TrafficCar; it is not used");
        Destroy(copy);
        // The counter has moved on by one since the pick, so one less finds the same template
        // again.
        carTemplates.erase(carTemplates.begin() +
                           static_cast<long>((nextTemplate_ - 1) % carTemplates.size()));
        return false;
    }
    // The seed must be set before StartOnLane, which derives the car's random state from it; the
    // mask keeps it from going negative.
    car->seed = static_cast<int>(NextRandom() & 0x7fffffff);
    car->StartOnLane(lane, along);
    cars_.push_back(car);
    return true;
}

} // namespace cd
