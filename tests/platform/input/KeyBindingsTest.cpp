/*
 * Checks how KeyBindings settles stored choices into one key for each job, and how binding and
 * resetting write back to the store. Each test installs an in-memory Store through Prefs, loads
 * the bindings from it and compares them. Prefs and KeyBindings are static and outlive a test,
 * while the store belongs to the test, so it is uninstalled before it is destroyed.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/input/KeyBindings.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

struct StoredKeys {
    const char* name;
    // A job with no entry here stays on its default.
    std::map<std::string, std::string> stored; // store key -> value
    // What each job is on after loading: throttle, brake, left, right, handbrake, camera.
    std::array<const char*, 6> keys;
    // Counts clashes and refused keys, not the jobs moved: two jobs chosen on x both go back to
    // their defaults, yet that is one problem.
    size_t problems;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failure
// messages.
void PrintTo(const StoredKeys& c, std::ostream* out) {
    *out << c.name;
}

// In the last case throttle and brake both leave x for w and s; the camera had chosen w, so it
// falls back to c, which makes the second problem.
const StoredKeys kStoredKeys[] = {
    {"nothing stored", {}, {"w", "s", "a", "d", "space", "c"}, 0},
    {"a chosen key", {{"KeyThrottle", "i"}}, {"i", "s", "a", "d", "space", "c"}, 0},
    {"names as a player writes them",
     {{"KeyHandbrake", "Left Shift"}, {"KeyCamera", "[5]"}},
     {"w", "s", "a", "d", "leftshift", "[5]"},
     0},
    {"swapped keys are no clash",
     {{"KeyThrottle", "s"}, {"KeyBrake", "w"}},
     {"s", "w", "a", "d", "space", "c"},
     0},
    {"no key at all", {{"KeyThrottle", "banana"}}, {"w", "s", "a", "d", "space", "c"}, 1},
    {"a key with a job of its own",
     {{"KeyBrake", "escape"}},
     {"w", "s", "a", "d", "space", "c"},
     1},
    {"on another job's default", {{"KeyThrottle", "s"}}, {"w", "s", "a", "d", "space", "c"}, 1},
    {"two chosen on one key",
     {{"KeyThrottle", "x"}, {"KeyBrake", "x"}},
     {"w", "s", "a", "d", "space", "c"},
     1},
    // Giving way to its default can land a job on a key a third job chose: that one gives
    // way in turn.
    {"a clash that leads to another",
     {{"KeyThrottle", "x"}, {"KeyBrake", "x"}, {"KeyCamera", "w"}},
     {"w", "s", "a", "d", "space", "c"},
     2},
};

class KeyBindingsLoad : public testing::TestWithParam<StoredKeys> {};

TEST_P(KeyBindingsLoad, EveryJobEndsOnOneKeyOfItsOwn) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    for (const auto& [key, value] : GetParam().stored) {
        store->SetString(key, value);
    }
    KeyBindings::Load();
    const auto& actions = KeyBindings::Actions();
    for (size_t i = 0; i < actions.size(); ++i) {
        // Expected keys are matched by position, so StoredKeys::keys must follow the order of
        // Actions() and have an entry for each action.
        EXPECT_EQ(KeyBindings::KeyFor(actions[i].action), GetParam().keys[i]) << actions[i].name;
    }
    EXPECT_EQ(KeyBindings::problems().size(), GetParam().problems);
    // The store goes when this test returns, so it is unhooked first; loading again keeps this
    // case's keys from staying in the static bindings.
    Prefs::Install(nullptr);
    KeyBindings::Load();
}

INSTANTIATE_TEST_SUITE_P(, KeyBindingsLoad, testing::ValuesIn(kStoredKeys), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // Test names may hold only letters, digits and underscores, so "a chosen key" becomes
        // "a_chosen_key"; names must still differ after this. The cast is needed because isalnum
        // is undefined for negative char values.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(KeyBindings, BindRefusesWhatCannotBeUsedAndStoresWhatCan) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    KeyBindings::Load();
    EXPECT_EQ(KeyBindings::Bind(KeyAction::Brake, "d"), "D is already STEER RIGHT");
    // Return is on none of the six jobs, yet it is refused too.
    EXPECT_NE(KeyBindings::Bind(KeyAction::Brake, "return"), "");
    EXPECT_EQ(KeyBindings::KeyFor(KeyAction::Brake), "s");
    EXPECT_EQ(store->GetString("KeyBrake"), "");

    EXPECT_EQ(KeyBindings::Bind(KeyAction::Brake, "Right Ctrl"), "");
    EXPECT_EQ(KeyBindings::KeyFor(KeyAction::Brake), "rightctrl");
    // Lookup takes loose spelling as Bind does: both forms come down to "rightctrl".
    EXPECT_EQ(KeyBindings::ActionOf("right ctrl")->action, KeyAction::Brake);
    EXPECT_EQ(store->GetString("KeyBrake"), "rightctrl");
    // What was bound loads back the same.
    KeyBindings::Load();
    EXPECT_EQ(KeyBindings::KeyFor(KeyAction::Brake), "rightctrl");

    // The reset must reach the store as well as the bindings in use, or the next load would bring
    // the old key back.
    KeyBindings::ResetAll();
    EXPECT_EQ(KeyBindings::KeyFor(KeyAction::Brake), "s");
    EXPECT_EQ(store->GetString("KeyBrake"), "");
    Prefs::Install(nullptr);
}

} // namespace
} // namespace cd
