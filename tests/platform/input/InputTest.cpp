/*
 * Feeds raw key, mouse, wheel, axis and touch events in through InputFeed and checks what Input
 * then reports to game code. Keys, buttons, mouse movement and touches are read after a
 * Runtime::Frame has taken them in, so those tests feed, step and then query; named axes are read
 * back with no frame between. Input and InputFeed are static, so what is pressed belongs to the
 * whole process, and the last test pins that a new Runtime starts it afresh.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputFeed.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

class InputTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets a Runtime of its own.
    Runtime runtime;
};

TEST_F(InputTest, PressAndReleaseEdgesHoldForTheWholeNextFrameOnly) {
    InputFeed::KeyDown("Left Shift");
    EXPECT_FALSE(Input::GetKeyDown("left shift")) << "not before the frame starts";
    runtime.Frame(kFrame);
    EXPECT_TRUE(Input::GetKeyDown("leftshift"));
    EXPECT_TRUE(Input::GetKey("LEFT SHIFT"));
    // The key is already held, so a second down must not make a new press edge.
    InputFeed::KeyDown("left shift"); // key repeat
    runtime.Frame(kFrame);
    EXPECT_FALSE(Input::GetKeyDown("left shift"));
    EXPECT_TRUE(Input::GetKey("left shift"));
    InputFeed::KeyUp("left shift");
    runtime.Frame(kFrame);
    EXPECT_TRUE(Input::GetKeyUp("left shift"));
    EXPECT_FALSE(Input::GetKey("left shift"));
    runtime.Frame(kFrame);
    EXPECT_FALSE(Input::GetKeyUp("left shift"));
}

TEST_F(InputTest, TapWithinOneFrameIsStillSeenAsAPress) {
    InputFeed::MouseButton(0, true);
    // Both events come before the frame, so it must report both edges although the button ends up
    // released. Looking only at the final state would lose the tap.
    InputFeed::MouseButton(0, false);
    runtime.Frame(kFrame);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, KeyAxesEaseInAndSnapThroughZeroWhenReversed) {
    InputFeed::KeyDown("d");
    for (int i = 0; i < 10; ++i) {
        runtime.Frame(kFrame);
    }
    // Ten frames are 1/6 s, and 3 units a second for 1/6 s gives 0.5. The raw axis does not ease
    // and is at 1 already.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4) << "3 units a second";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    InputFeed::KeyUp("d");
    InputFeed::KeyDown("left");
    runtime.Frame(kFrame);
    // The 0.5 left over is dropped to zero first, then one frame eases the other way: 3 / 60 =
    // 0.05. Without the snap the axis would still read 0.45.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-4);
}

TEST_F(InputTest, VirtualAndDeviceAxesWinWhenTheyAreLarger) {
    Input::SetVirtualAxis("Vertical", 0.7f);
    InputFeed::Axis("Vertical", -0.2f);
    // Size is compared without the sign, and the winner keeps its sign: 0.7 beats -0.2, but -0.9
    // beats 0.7.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.7f);
    InputFeed::Axis("Vertical", -0.9f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.9f);
    Input::ClearVirtualAxis("Vertical");
    InputFeed::Axis("Vertical", 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST_F(InputTest, MouseAxesAreThisFramesMovementAndWheel) {
    InputFeed::MouseMove({100, 100});
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0) << "the first position is no movement";
    InputFeed::MouseMove({130, 90});
    InputFeed::MouseWheel(-2);
    runtime.Frame(kFrame);
    // Movement is scaled by a tenth: 30 to the right gives 3, 100 down to 90 gives -1, and a wheel
    // of -2 gives -0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.2f);
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndTheFirstActsAsTheMouse) {
    InputFeed::Touch(7, TouchPhase::Began, {10, 20});
    runtime.Frame(kFrame);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    InputFeed::Touch(8, TouchPhase::Began, {500, 500}); // a second finger does not move the mouse
    InputFeed::Touch(7, TouchPhase::Moved, {15, 20});
    runtime.Frame(kFrame);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 5);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // The mouse stays with finger 7, at 15 and not at 500.
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 15);

    InputFeed::Touch(7, TouchPhase::Ended, {15, 20});
    runtime.Frame(kFrame);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // Finger 8 had no event this frame, so it goes from Began to Stationary by itself.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch stays listed for the one frame that reports it, then drops out and leaves
    // finger 8.
    runtime.Frame(kFrame);
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST(Input, ANewRuntimeStartsWithNothingPressed) {
    {
        Runtime first;
        InputFeed::KeyDown("space");
        Input::SetVirtualAxis("Horizontal", 1);
        first.Frame(kFrame);
        // Space is never released and the virtual axis never cleared, so the second Runtime has
        // something to reset.
        ASSERT_TRUE(Input::GetKey("space"));
    }
    Runtime second;
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
}

} // namespace
} // namespace cd::test
