/*
 * Steps the gearbox on its own, without a car, by passing it speed, wheel radius, throttle, brake
 * and a time step. SpeedAt turns an engine speed into a road speed, so tests can aim just above or
 * below a shift point. InGear drives a new box into the gear a case starts from. The tests then
 * check which gear is chosen and that a shift takes its time with no drive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/driving/Gearbox.h"

namespace cd::test {
namespace {

// Entry 0 belongs to first gear, so a forward gear is looked up as gear - 1.
const std::vector<float> kRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.88f, 0.74f};
constexpr float kRadius = 0.34f;
constexpr float kStep = 0.02f;

GearboxSetup CarGears() {
    GearboxSetup s;
    s.ratios = kRatios;
    return s;
}

// Road speed (m/s) at which the engine turns at `rpm` in `gear`.
float SpeedAt(int gear, float rpm) {
    const GearboxSetup s = CarGears();
    // Dividing by both ratios gives wheel turns a minute, by 60 turns a second, and 2 * pi *
    // radius is the distance per turn. Gear must be 1 or more, as neutral and reverse have no
    // entry in kRatios.
    return rpm / (kRatios[gear - 1] * s.finalDrive) / 60 * 2 * 3.14159265f * kRadius;
}

// A gearbox driven into `gear` the way a car gets there.
Gearbox InGear(int gear) {
    Gearbox box;
    const GearboxSetup s = CarGears();
    if (gear == Gearbox::kReverse) {
        // Full brake at zero speed selects reverse in a single step.
        box.Step(s, 0, kRadius, 0, 1, kStep);
        return box;
    }
    if (gear == Gearbox::kNeutral) {
        return box;
    }
    box.Step(s, 0, kRadius, 1, 0, kStep);
    while (box.gear() < gear) {
        // The first step goes over the shift point and starts the change. The second lasts longer
        // than shiftTime and completes it. gear() keeps the old value in between, so both steps
        // use the same speed.
        box.Step(s, SpeedAt(box.gear(), s.shiftUpRpm + 100), kRadius, 1, 0, kStep);
        box.Step(s, SpeedAt(box.gear(), s.shiftUpRpm + 100), kRadius, 1, 0, s.shiftTime + kStep);
    }
    return box;
}

TEST(Gearbox, ChoosesTheDirectionOnlyAtAStandstill) {
    // Speed is signed, negative when rolling backwards. The rows show that 0.2 m/s either way
    // still counts as standing, while -5 m/s does not.
    struct Case {
        const char* name;
        int from;
        float speed, throttle, brake;
        int expected;
    } cases[] = {
        {"throttle from neutral", Gearbox::kNeutral, 0, 1, 0, 1},
        {"brake held standing", Gearbox::kNeutral, 0, 0, 1, Gearbox::kReverse},
        {"brake held standing in first", 1, 0.2f, 0, 1, Gearbox::kReverse},
        {"braking while moving keeps the gear", 3, SpeedAt(3, 4000), 0, 1, 3},
        {"throttle while rolling back fast brakes first", Gearbox::kReverse, -5, 1, 0,
         Gearbox::kReverse},
        {"throttle once nearly stopped", Gearbox::kReverse, -0.2f, 1, 0, 1},
        {"no pedal standing", 1, 0.2f, 0, 0, Gearbox::kNeutral},
        {"no pedal rolling keeps the gear", 2, SpeedAt(2, 4000), 0, 0, 2},
    };
    for (const Case& c : cases) {
        Gearbox box = InGear(c.from);
        // Makes sure the starting gear was reached, so that a wrong result cannot be blamed on
        // InGear.
        ASSERT_EQ(box.gear(), c.from) << c.name;
        box.Step(CarGears(), c.speed, kRadius, c.throttle, c.brake, kStep);
        EXPECT_EQ(box.gear(), c.expected) << c.name;
    }
}

TEST(Gearbox, ShiftsTakeTheirTimeWithoutDrive) {
    const GearboxSetup s = CarGears();
    Gearbox box = InGear(2);
    const float fast = SpeedAt(2, s.shiftUpRpm + 100);
    box.Step(s, fast, kRadius, 1, 0, kStep);
    EXPECT_TRUE(box.changingGear());
    EXPECT_EQ(box.DriveRatio(s), 0);
    EXPECT_EQ(box.gear(), 2); // the new gear counts once it is in
    // The step that started the shift has already been taken, so it counts as waited time.
    float waited = kStep;
    while (box.changingGear()) {
        box.Step(s, fast, kRadius, 1, 0, kStep);
        waited += kStep;
    }
    // The shift can only end on a step boundary, so the time may be off by one step; the extra
    // hundredth absorbs float rounding.
    EXPECT_NEAR(waited, s.shiftTime + kStep, kStep * 1.01f);
    EXPECT_EQ(box.gear(), 3);
    EXPECT_FLOAT_EQ(box.DriveRatio(s), kRatios[2] * s.finalDrive);

    // Slowing right down, it comes back down one gear at a time.
    const float slow = SpeedAt(3, s.shiftDownRpm - 100);
    box.Step(s, slow, kRadius, 0, 0, kStep);
    EXPECT_TRUE(box.changingGear());
    // One step longer than shiftTime finishes the change, and the box must stop at 2 without going
    // on to first.
    box.Step(s, slow, kRadius, 0, 0, s.shiftTime + kStep);
    EXPECT_EQ(box.gear(), 2);
    EXPECT_EQ(Gearbox::Label(box.gear()), "2");
}

} // namespace
} // namespace cd::test
