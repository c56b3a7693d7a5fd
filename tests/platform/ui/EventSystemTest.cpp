/*
 * Runs the UI event code on small scenes and checks where a click, a key move or a group setting
 * ends up. The tests build a fresh scene, whose constructor creates the event system that
 * EventSystem::current() then returns, so the scene has to come first. Two tables of cases share
 * one stack of overlapping buttons: a case alters the stack, then the test body clicks and
 * compares the names the buttons' listeners logged. The remaining tests drive the event system
 * step by step, or read the colour an image shows under button states and canvas groups.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/InputFeed.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "tests/platform/ui/UiTestScene.h"

namespace cd::test {
namespace {

// Covers x 100 to 300 and y 100 to 200, so kInside is its centre.
constexpr Rect kBox{100, 100, 200, 100};
constexpr Vector2 kInside{200, 150};

// Two buttons on one spot: "Below" first, then "Above" as a later sibling, on canvas "Canvas".
struct Stack {
    // Members are initialised in declaration order: the scene must come before the canvas, and the
    // canvas before the buttons placed on it. The buttons' listeners keep the scene's address, so
    // a Stack has to stay where it was built.
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    Button* below = scene.AddButton(canvas, "Below", kBox);
    Button* above = scene.AddButton(canvas, "Above", kBox);
};

// The arrange function gets an untouched Stack before the click. An empty expectedClicks means
// that the click is swallowed and does not fall through to a lower button.
struct HitCase {
    const char* name;
    std::function<void(Stack&)> arrange;
    std::vector<std::string> expectedClicks;
};

class PointerHits : public ::testing::TestWithParam<HitCase> {};

// Comparing the whole log, not just its last entry, also catches a click that reaches both
// buttons.
TEST_P(PointerHits, ClickReachesOnlyTheTopmostUsableButton) {
    Stack stack;
    GetParam().arrange(stack);
    UiInput::ClickAt(kInside);
    EXPECT_EQ(stack.scene.clicks, GetParam().expectedClicks);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    EventSystem, PointerHits,
    ::testing::Values(
        HitCase{"LaterSiblingIsOnTop", [](Stack&) {}, {"Above"}},
        HitCase{"InactiveButtonIsSkipped",
                [](Stack& s) { s.above->gameObject()->SetActive(false); },
                {"Below"}},
        HitCase{"NonInteractableButtonStillCoversWhatIsBelow",
                [](Stack& s) { s.above->interactable = false; },
                {}},
        HitCase{"PanelWithoutButtonTakesTheClick",
                [](Stack& s) { s.scene.AddPanel(s.canvas, "Cover", kBox); },
                {}},
        HitCase{
            "PanelThatIsNoRaycastTargetLetsItThrough",
            [](Stack& s) {
                s.scene.AddPanel(s.canvas, "Cover", kBox)->GetComponent<Image>()->raycastTarget =
                    false;
            },
            {"Above"}},
        HitCase{"GroupThatDoesNotBlockRaycastsLetsItThrough",
                [](Stack& s) {
                    // Added after both buttons, the cover is on top and would take the click, as
                    // in the plain panel case; the group's flag alone lets it through.
                    GameObject* cover = s.scene.AddPanel(s.canvas, "Cover", kBox);
                    cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                },
                {"Above"}},
        HitCase{"NonInteractableGroupDisablesTheButtonsInIt",
                [](Stack& s) {
                    s.above->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
                },
                {}},
        HitCase{"HigherSortOrderCanvasIsOnTopWhateverItsSceneOrder",
                [](Stack& s) {
                    // "Low" is created later and would win by scene order, so the expected "Above"
                    // shows that 5 against 1 decides.
                    s.canvas->GetComponent<Canvas>()->sortOrder = 5;
                    GameObject* low = s.scene.AddCanvas("Low", 1);
                    s.scene.AddButton(low, "OnLowCanvas", kBox);
                },
                {"Above"}},
        HitCase{"DisabledCanvasTakesNoClicks",
                [](Stack& s) { s.canvas->GetComponent<Canvas>()->set_enabled(false); },
                {}},
        HitCase{"ChildLabelPassesTheClickToItsButton",
                [](Stack& s) {
                    // The label is a child of "Above" and has no Button of its own, so the click
                    // has to be credited to the parent.
                    GameObject* label =
                        s.scene.runtime.CreateObject("Label", &s.above->transform());
                    label->AddComponent<Text>()->text = "Play";
                },
                {"Above"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected reason is a fragment, looked up inside the full message, so the wording around it
// may change.
struct ReasonCase {
    const char* name;
    std::function<void(Stack&)> arrange;
    const char* expectedReason;
};

class PointerClickRefusals : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(PointerClickRefusals, SaysWhyTheButtonWasNotClicked) {
    Stack stack;
    GetParam().arrange(stack);
    std::string reason;
    // Unlike ClickAt, which takes a point, PointerClick is given its target and has to explain a
    // refusal. The empty click log then proves that no other button got the click instead.
    EXPECT_FALSE(UiInput::PointerClick(stack.above, &reason));
    EXPECT_NE(reason.find(GetParam().expectedReason), std::string::npos) << reason;
    EXPECT_TRUE(stack.scene.clicks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EventSystem, PointerClickRefusals,
    ::testing::Values(
        ReasonCase{"Inactive", [](Stack& s) { s.above->gameObject()->SetActive(false); },
                   "/Canvas/Above is inactive"},
        ReasonCase{"NotInteractable", [](Stack& s) { s.above->interactable = false; },
                   "/Canvas/Above is not interactable"},
        ReasonCase{"GroupNotInteractable",
                   [](Stack& s) { s.canvas->AddComponent<CanvasGroup>()->interactable = false; },
                   "a CanvasGroup above it"},
        ReasonCase{"Covered", [](Stack& s) { s.scene.AddPanel(s.canvas, "Cover", kBox); },
                   "covered by /Canvas/Cover"},
        ReasonCase{"OffScreen",
                   [](Stack& s) {
                       // Placed from the lower-left corner, the button now spans x 2000 to 2200,
                       // beyond the 1280 pixel wide screen.
                       s.above->GetComponent<RectTransform>()->anchoredPosition = {2000, 100};
                   },
                   "off screen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventSystem, PointerClickHitsAButtonAtItsCentreAndSelectsIt) {
    Stack stack;
    std::string reason;
    // Both buttons share a centre, so the lower one is refused. The log checked below holds just
    // "Above", which shows that this attempt clicked nothing.
    EXPECT_FALSE(UiInput::PointerClick(stack.below->gameObject(), &reason));
    EXPECT_NE(reason.find("covered by /Canvas/Above"), std::string::npos);
    EXPECT_TRUE(UiInput::PointerClick(stack.above, &reason)) << reason;
    EXPECT_EQ(stack.scene.clicks, std::vector<std::string>{"Above"});
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), stack.above->gameObject());
}

TEST(EventSystem, ReleaseAwayFromThePressedButtonDoesNotClick) {
    Stack stack;
    EventSystem* events = EventSystem::current();
    // The press lands on "Above"; the release at (900, 600) is far outside kBox. The button must
    // also drop its pressed state, not merely skip the click.
    events->PointerDown(kInside);
    events->PointerUp({900, 600});
    EXPECT_TRUE(stack.scene.clicks.empty());
    EXPECT_FALSE(stack.above->IsPressed());
}

TEST(EventSystem, MouseFedThroughInputClicksOnTheNextFrame) {
    Stack stack;
    InputFeed::MouseMove(kInside);
    // Press and release each get a frame of their own, so one frame sees the button down and the
    // next sees it up.
    InputFeed::MouseButton(0, true);
    stack.scene.runtime.Frame(1.0 / 60);
    InputFeed::MouseButton(0, false);
    stack.scene.runtime.Frame(1.0 / 60);
    EXPECT_EQ(stack.scene.clicks, std::vector<std::string>{"Above"});
}

// From "Left", "Middle" is 200 pixels to the right, "FarRight" 800, and "Above" 200 right and 200
// up, so "Middle" is nearest. A failed move leaves the selection alone, which is why Submit still
// presses "Above".
TEST(EventSystem, ArrowKeysMoveTheSelectionToTheNearestButtonAndSubmitPressesIt) {
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    Button* left = scene.AddButton(canvas, "Left", {100, 300, 100, 50});
    scene.AddButton(canvas, "Middle", {300, 300, 100, 50});
    scene.AddButton(canvas, "FarRight", {900, 300, 100, 50});
    scene.AddButton(canvas, "Above", {300, 500, 100, 50});
    EventSystem* events = EventSystem::current();

    EXPECT_FALSE(events->Move(MoveDirection::Right)) << "nothing selected, nothing moves";
    left->Select();
    EXPECT_TRUE(events->Move(MoveDirection::Right));
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "Middle");
    EXPECT_TRUE(events->Move(MoveDirection::Up));
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "Above");
    EXPECT_FALSE(events->Move(MoveDirection::Up)) << "nothing further up";
    EXPECT_TRUE(events->Submit());
    EXPECT_EQ(scene.clicks, std::vector<std::string>{"Above"});
}

// The disabled tint is 200/255 per colour channel and 128/255 in alpha. Red, 1.0 in the yellow, is
// therefore shown as about 0.784. Since the tint is not written into the image's own colour,
// enabling the button brings the exact yellow back.
TEST(EventSystem, StateTintMultipliesTheGraphicWithoutChangingItsColour) {
    Stack stack;
    Image* image = stack.above->GetComponent<Image>();
    const Color yellow = Color::FromBytes(255, 235, 4);
    image->color = yellow;
    stack.above->interactable = false;
    Color shown = image->DisplayedColor();
    EXPECT_EQ(image->color, yellow);
    EXPECT_NEAR(shown.r, yellow.r * 200 / 255.0f, 1e-4);
    EXPECT_NEAR(shown.a, 128 / 255.0f, 1e-4);
    stack.above->interactable = true;
    EXPECT_EQ(image->DisplayedColor(), yellow);
}

// The image's own alpha is 0.8. Two groups at 0.5 give 0.2, and disabling the panel's group leaves
// 0.4. The leaf's own group at 0.25 gives 0.2 again because it ignores the canvas group; with that
// one counted it would be 0.1.
TEST(CanvasGroup, OpacityMultipliesDownTheTreeUntilAGroupIgnoresItsParents) {
    UiTestScene scene;
    GameObject* canvas = scene.AddCanvas("Canvas");
    canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* panel = scene.AddPanel(canvas, "Panel", kBox);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* leaf = scene.AddPanel(panel, "Leaf", kBox);
    Image* image = leaf->GetComponent<Image>();
    image->color = Color(1, 1, 1, 0.8f);

    EXPECT_FLOAT_EQ(image->DisplayedColor().a, 0.8f * 0.25f);
    panel->GetComponent<CanvasGroup>()->set_enabled(false);
    EXPECT_FLOAT_EQ(image->DisplayedColor().a, 0.8f * 0.5f);
    auto* own = leaf->AddComponent<CanvasGroup>();
    own->alpha = 0.25f;
    own->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(image->DisplayedColor().a, 0.8f * 0.25f);
}

} // namespace
} // namespace cd::test
