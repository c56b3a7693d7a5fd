/*
 * Checks a slider's value, its change notifications, its fill and its response to clicks. The
 * tests share a scene with a range of 0 to 10 over 400 pixels, so one unit is 40 pixels.
 */
#include <gtest/gtest.h>

#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "tests/platform/ui/UiTestScene.h"

namespace cd::test {
namespace {

struct SliderScene {
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    GameObject* object = scene.AddPanel(canvas, "Heat", {100, 100, 400, 40});
    Slider* slider = object->AddComponent<Slider>();
    RectTransform* fill =
        scene.AddRect(object, "Fill", {0, 0, 0, 0})->GetComponent<RectTransform>();
    int changes = 0;

    // The listener captures this object's address to count changes, so the scene must not be
    // moved.
    SliderScene() {
        slider->fillRect.Reset(fill);
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->onValueChanged.AddListener([this] { ++changes; });
    }
};

TEST(Slider, ValueIsClampedAndOnlyARealChangeNotifies) {
    SliderScene s;
    s.slider->set_value(25);
    EXPECT_EQ(s.slider->value(), 10);
    EXPECT_EQ(s.changes, 1);
    s.slider->set_value(12); // still clamped to 10: no change
    EXPECT_EQ(s.changes, 1);
    // The next value, -3.6, clamps to 0 and brings the second notification; switching to whole
    // numbers brings none.
    s.slider->wholeNumbers = true;
    s.slider->set_value(-3.6f);
    EXPECT_EQ(s.slider->value(), 0);
    EXPECT_EQ(s.changes, 2);
}

TEST(Slider, FillFollowsTheValueAlongTheDirection) {
    SliderScene s;
    s.fill->sizeDelta = {0, 0};
    // A quarter of the range fills 100 of the 400 pixels from the left edge. Reversed, half the
    // range fills from x 300 to the right edge at 500.
    s.slider->set_value(2.5f);
    Rect fill = s.fill->GetScreenRect();
    EXPECT_NEAR(fill.x, 100, 1e-3);
    EXPECT_NEAR(fill.width, 100, 1e-3);
    s.slider->direction = SliderDirection::RightToLeft;
    s.slider->set_value(5);
    fill = s.fill->GetScreenRect();
    EXPECT_NEAR(fill.x, 300, 1e-3);
    EXPECT_NEAR(fill.width, 200, 1e-3);
}

TEST(Slider, PressingAlongTheSliderSetsTheValueUnderThePointer) {
    SliderScene s;
    // The slider starts at x 100, so (400 - 100) / 400 of the range is 7.5.
    EXPECT_TRUE(UiInput::ClickAt({400, 120}));
    EXPECT_NEAR(s.slider->value(), 7.5f, 1e-4);
    s.slider->interactable = false;
    EXPECT_FALSE(UiInput::ClickAt({200, 120}));
    EXPECT_NEAR(s.slider->value(), 7.5f, 1e-4);
}

} // namespace
} // namespace cd::test
