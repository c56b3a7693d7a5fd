/*
 * Checks the screen rectangles that anchors, pivots, scales and canvas scaling produce, in pixels
 * counted from the lower-left corner. The tests set the layout fields and read the rectangle
 * straight away, without running a frame, so the results must follow the fields at once.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestScene.h"

namespace cd::test {
namespace {

// The tolerance of a thousandth of a pixel absorbs float rounding in the scale factors.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.width, expected.width, 1e-3);
    EXPECT_NEAR(actual.height, expected.height, 1e-3);
}

// A match of 0 scales the canvas by window width, 1 by height, and 0.5 weighs both equally.
struct WindowCase {
    const char* name;
    int width, height;
    float match;
    Rect expectedButton; // a 200x100 button anchored to the top right, 20 units in
    Rect expectedBar;    // a bar stretched over the bottom edge, 50 units high
};

class ScaledLayout : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ScaledLayout, KeepsItsProportionsAtAnyWindowSize) {
    const WindowCase& c = GetParam();
    UiTestScene scene;
    GameObject* canvasObject = scene.AddCanvas("Canvas");
    auto* canvas = canvasObject->GetComponent<Canvas>();
    canvas->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = c.match;
    // Has to follow the scene's construction, which sets 1280x720 itself; the scene's destructor
    // puts that size back.
    Screen::SetResolution(c.width, c.height);

    auto* button = scene.runtime.CreateObject("Button", &canvasObject->transform())
                       ->AddComponent<RectTransform>();
    // Anchor and pivot both sit in the top right corner, so the offset is measured inwards from
    // there. At reference size x is 1280 - 20 - 200 = 1060 and y is 720 - 20 - 100 = 600. In the
    // portrait case, at half a pixel per unit, x is 640 - 10 - 100 = 530.
    button->anchorMin = button->anchorMax = button->pivot = {1, 1};
    button->anchoredPosition = {-20, -20};
    button->sizeDelta = {200, 100};

    auto* bar = scene.runtime.CreateObject("Bar", &canvasObject->transform())
                    ->AddComponent<RectTransform>();
    // The anchors span the parent's full width, so a sizeDelta.x of 0 means exactly that width,
    // whereas the height is a plain 50 units.
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0};
    bar->pivot = {0.5f, 0};
    bar->sizeDelta = {0, 50};

    ExpectRect(button->GetScreenRect(), c.expectedButton);
    ExpectRect(bar->GetScreenRect(), c.expectedBar);
}

INSTANTIATE_TEST_SUITE_P(
    RectTransform, ScaledLayout,
    ::testing::Values(
        WindowCase{"ReferenceSize", 1280, 720, 0.5f, {1060, 600, 200, 100}, {0, 0, 1280, 50}},
        WindowCase{"TwiceAsLarge", 2560, 1440, 0.5f, {2120, 1200, 400, 200}, {0, 0, 2560, 100}},
        // Wider than the reference, matched on height: one unit stays one pixel.
        WindowCase{"WideMatchedOnHeight", 2560, 720, 1.0f, {2340, 600, 200, 100}, {0, 0, 2560, 50}},
        // Portrait, matched on width: 640 / 1280 = half a pixel per unit.
        WindowCase{
            "PortraitMatchedOnWidth", 640, 1136, 0.0f, {530, 1076, 100, 50}, {0, 0, 640, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransform, NestedAnchorsPivotAndScaleCompose) {
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    GameObject* panel = scene.AddRect(canvas, "Panel", {100, 100, 400, 200});
    panel->transform().set_localScale({2, 2, 1}); // about its lower-left pivot
    auto* child =
        scene.runtime.CreateObject("Child", &panel->transform())->AddComponent<RectTransform>();
    child->anchorMin = {0.5f, 0.5f};
    child->anchorMax = {0.5f, 0.5f};
    child->pivot = {0.5f, 0.5f};
    // Ten units are 20 pixels here, which moves the child's centre to (520, 300). Its 50x20 units
    // become 100x40 pixels, so the lower-left corner is at (470, 280).
    child->anchoredPosition = {10, 0};
    child->sizeDelta = {50, 20};
    // The panel covers 800x400 from (100, 100); its centre is (500, 300); units are 2 px.
    ExpectRect(child->GetScreenRect(), {470, 280, 100, 40});
}

TEST(RectTransform, ObjectsWithoutARectFillTheirParentAndSetScreenPositionPlacesThePivot) {
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    // Has no RectTransform, yet it must pass the canvas area on to the marker placed under it.
    GameObject* plain = scene.runtime.CreateObject("Plain", &canvas->transform());
    ExpectRect(RectTransform::ScreenRectOf(*plain), {0, 0, 1280, 720});

    GameObject* marker = scene.AddRect(plain, "Marker", {0, 0, 40, 40});
    auto* rect = marker->GetComponent<RectTransform>();
    // With the pivot in the middle, placing it at (640, 360) puts the corner half a size lower and
    // further left, at (620, 340).
    rect->pivot = {0.5f, 0.5f};
    rect->SetScreenPosition({640, 360});
    EXPECT_NEAR(rect->ScreenPosition().x, 640, 1e-3);
    ExpectRect(rect->GetScreenRect(), {620, 340, 40, 40});
}

} // namespace
} // namespace cd::test
