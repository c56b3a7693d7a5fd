/*
 * Paints small widget scenes on the CPU and checks where each colour lands in ImGui's vertex list.
 * A scene test adds widgets under the canvas, calls Paint with one colour and compares the box of
 * matching vertices with the widget's rectangle. Colour is the only thing that tells widgets
 * apart, so a test has to give what it measures a colour of its own. Widget rectangles count y up
 * from the lower edge, while measured extents count it down from the top of a 1280x720 screen. The
 * palette test needs no painting and works on contrast ratios alone.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/TextureCache.h"
#include "platform/desktop/UiPainter.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ChoiceMark.h"
#include "platform/ui/DisplayPrefs.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

namespace cd {
namespace {

// Paints a widget scene into an ImGui draw list, without a window or a GPU, and reads back
// where each colour landed.
class UiPainterTest : public ::testing::Test {
protected:
    // The context has to exist before GetIO is called, and the fonts have to be loaded before the
    // atlas is built. With no window behind ImGui, the display size is set by hand, to the same
    // 1280x720 that Paint passes to the painter.
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        fonts.Load(*io.Fonts);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the texture makes ImGui build the font atlas, which text needs before a frame
        // can lay it out. The pixels and their size are not used.
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        io.DisplaySize = ImVec2(1280, 720);
        canvas = scene.AddCanvas("Canvas");
    }
    // The fixture's members are destroyed after this returns, so their destructors run when the
    // ImGui context is already gone.
    void TearDown() override { ImGui::DestroyContext(); }

    // The bounds start inside out, so the first matching vertex sets all four. With no match they
    // stay at 1e9 and -1e9, so check that vertices is above 0 before trusting a position.
    struct Extent {
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        int vertices = 0;
    };

    // Where the vertices of one colour lie, in ImGui's top-down pixels. Surfaces get a slight
    // sheen, so colours match within a few steps; the see-through edge vertices do not count.
    Extent Paint(const Color& colour) {
        // Each call is a whole ImGui frame with a fresh background list, so a test can change a
        // widget and paint again without counting earlier vertices.
        ImGui::NewFrame();
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        painter.Paint(list, 1280, 720);
        ImVec4 want(colour.r, colour.g, colour.b, colour.a);
        Extent e;
        for (const ImDrawVert& v : list.VtxBuffer) {
            ImVec4 got = ImGui::ColorConvertU32ToFloat4(v.col);
            bool sameRgb = std::fabs(got.x - want.x) < 0.07f && std::fabs(got.y - want.y) < 0.07f &&
                           std::fabs(got.z - want.z) < 0.07f;
            // Alpha is held tighter than the colour channels: 0.01 lets through two byte steps
            // (2/255 = 0.008) but not three. That keeps a half-faded widget from passing for an
            // opaque one.
            bool sameAlpha = std::fabs(got.w - want.w) < 0.01f;
            if (!sameRgb || !sameAlpha) {
                continue;
            }
            e.minX = std::min(e.minX, v.pos.x);
            e.maxX = std::max(e.maxX, v.pos.x);
            e.minY = std::min(e.minY, v.pos.y);
            e.maxY = std::max(e.maxY, v.pos.y);
            ++e.vertices;
        }
        ImGui::EndFrame();
        return e;
    }

    // The rectangle is x, y, width and height, measured from the parent's lower left corner. The
    // scene keeps the image; the pointer is for changing it later in the test.
    Image* AddImage(GameObject* parent, const char* name, Rect rect, Color colour) {
        auto* image = scene.AddPanel(parent, name, rect)->GetComponent<Image>();
        image->color = colour;
        return image;
    }

    test::UiTestScene scene;
    FontLibrary fonts;
    TextureCache textures;
    // Members are built in the order they are declared, so the fonts and textures must stay above
    // the painter that is handed them.
    UiPainter painter{fonts, textures};
    GameObject* canvas = nullptr;
};

TEST_F(UiPainterTest, ScreenRectanglesLandWhereTheyAreOnScreen) {
    // The model's y runs up from the lower edge; ImGui's runs down from the top.
    AddImage(canvas, "LowerLeft", {0, 0, 100, 50}, Color::red());
    AddImage(canvas, "UpperRight", {1180, 620, 100, 100}, Color::blue());
    Extent lower = Paint(Color::red());
    ASSERT_GT(lower.vertices, 0);
    EXPECT_NEAR(lower.minX, 0, 1);
    EXPECT_NEAR(lower.maxX, 100, 1);
    // Flipping y puts a 50-pixel box on the lower edge between 720 - 50 = 670 and 720 - 0 = 720.
    EXPECT_NEAR(lower.minY, 670, 1);
    EXPECT_NEAR(lower.maxY, 720, 1);
    Extent upper = Paint(Color::blue());
    EXPECT_NEAR(upper.minY, 0, 1);
    EXPECT_NEAR(upper.maxX, 1280, 1);
}

TEST_F(UiPainterTest, GroupOpacityAndTintReachTheDrawnColour) {
    GameObject* panel = scene.AddRect(canvas, "Panel", {0, 0, 400, 400});
    auto* group = panel->AddComponent<CanvasGroup>();
    AddImage(panel, "Inside", {10, 10, 100, 100}, Color(0, 1, 0, 1));
    group->alpha = 0.5f;
    // The group's 0.5 multiplies the image's alpha of 1, so the same green is found at 0.5 and no
    // longer at 1.
    EXPECT_EQ(Paint(Color(0, 1, 0, 1)).vertices, 0) << "drawn at full strength in a faded group";
    EXPECT_GT(Paint(Color(0, 1, 0, 0.5f)).vertices, 0);
    group->alpha = 0;
    // Searching for alpha 0 would also catch the transparent edge vertices of a shape, so a count
    // of 0 shows that no green shape was sent at all.
    EXPECT_EQ(Paint(Color(0, 1, 0, 0)).vertices, 0) << "an invisible group draws nothing";
}

TEST_F(UiPainterTest, PressedButtonsSinkWithTheirLabels) {
    Button* button = scene.AddButton(canvas, "Button", {500, 300, 200, 64});
    // White, so the face's sheen leaves every vertex of it the same colour.
    button->GetComponent<Image>()->color = Color::white();
    button->transition = Transition::None; // only the shape shows the press
    GameObject* label = scene.AddRect(button->gameObject(), "Label", {0, 0, 200, 64});
    auto* text = label->AddComponent<Text>();
    text->text = "LOW";
    text->fontSize = 28;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::FromBytes(255, 235, 4);

    Extent face = Paint(Color::white());
    Extent words = Paint(Color::FromBytes(255, 235, 4));
    ASSERT_GT(face.vertices, 0);
    ASSERT_GT(words.vertices, 0) << "the label is drawn";
    EXPECT_GE(words.minX, 500);
    EXPECT_LE(words.maxX, 700);
    float labelMiddle = (words.minY + words.maxY) / 2;
    // The button's centre is 300 + 32 up from the lower edge, which is 388 down from the top. A
    // smaller value is higher on the screen.
    EXPECT_LT(labelMiddle, 720 - 300 - 32) << "the label sits on the raised face, above the lip";

    // The press is at the button's centre, in the model's upward y: 500 + 100 and 300 + 32.
    button->OnPointerDown({600, 332});
    Extent pressedFace = Paint(Color::white());
    Extent pressedWords = Paint(Color::FromBytes(255, 235, 4));
    EXPECT_GT(pressedFace.minY, face.minY) << "the face goes down";
    // Face and label must move by the same distance, not merely in the same direction, or the
    // words would slide across the button.
    EXPECT_FLOAT_EQ(pressedWords.minY - words.minY, pressedFace.minY - face.minY)
        << "the label goes down with it";
    button->OnPointerUp({600, 332}, true);
    EXPECT_FLOAT_EQ(Paint(Color::white()).minY, face.minY);
}

TEST_F(UiPainterTest, FilledImagesShowTheirFillAmount) {
    Image* bar = AddImage(canvas, "Bar", {100, 100, 400, 40}, Color::red());
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    Extent quarter = Paint(Color::red());
    // A quarter of the 400-pixel bar is 100 pixels, starting at the bar's left edge at x = 100.
    EXPECT_NEAR(quarter.maxX - quarter.minX, 100, 1.5f);
    EXPECT_NEAR(quarter.minX, 100, 1);
    bar->fillOrigin = 1; // from the right
    // Filled from the right, the same quarter runs from 500 - 100 = 400 to 500.
    EXPECT_NEAR(Paint(Color::red()).minX, 400, 1);
    bar->fillAmount = 3; // clamped when drawn
    EXPECT_NEAR(Paint(Color::red()).maxX - Paint(Color::red()).minX, 400, 1.5f);
}

// Relative luminance and contrast ratio, as the web's accessibility guidelines reckon them.
float Luminance(const Color& c) {
    // Undoes the screen's gamma curve, because the weights below hold for linear light. They add
    // up to 1, so black gives 0 and white gives 1.
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The lighter colour is always divided by the darker, so the order of the arguments does not
// matter. The result runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black and white.
float Contrast(const Color& a, const Color& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(ChoiceLook, ChosenAndNotDifferInLightnessAndMarksNotOnlyInHue) {
    for (bool safe : {false, true}) {
        ChoiceLook chosen = ChoiceLook::For(true, safe);
        ChoiceLook other = ChoiceLook::For(false, safe);
        EXPECT_TRUE(chosen.marked && !other.marked) << "a rim and a check mark on the chosen one";
        // Two fills that differ only in hue, with equal luminance, would score 1 here and fail.
        EXPECT_GE(Contrast(chosen.fill, other.fill), 3.0f) << "palette " << safe;
        EXPECT_GE(Contrast(chosen.text, chosen.fill), 4.5f) << "palette " << safe;
        EXPECT_GE(Contrast(other.text, other.fill), 4.5f) << "palette " << safe;
    }
    EXPECT_FALSE(ChoiceLook::For(true, true).fill == ChoiceLook::For(true, false).fill)
        << "the colour-blind-safe palette is a palette of its own";
}

TEST_F(UiPainterTest, EverySettingsChoiceIsDrawnAlikeWhicheverWidgetCarriesTheMark) {
    // A quality choice marks its label; a control choice marks an image over its button.
    Button* quality = scene.AddButton(canvas, "Quality", {100, 300, 200, 64});
    auto* label =
        scene.AddRect(quality->gameObject(), "Label", {0, 0, 200, 64})->AddComponent<Text>();
    label->text = "LOW";
    label->fontSize = 28;
    label->gameObject()->AddComponent<ChoiceMark>();
    Button* control = scene.AddButton(canvas, "Control", {700, 300, 200, 64});
    control->GetComponent<Image>()->color = Color::white();
    Image* mark = AddImage(control->gameObject(), "Mark", {0, 0, 200, 64}, Color::white());
    mark->gameObject()->AddComponent<ChoiceMark>();
    auto* words = scene.AddRect(mark->gameObject(), "Words", {0, 0, 200, 64})->AddComponent<Text>();
    words->text = "TILT";
    words->fontSize = 28;
    words->color = Color::FromBytes(27, 36, 54);

    for (bool chosen : {true, false}) {
        // The tint on the marked widget is what tells a chosen option from the rest; the test then
        // expects the colours of ChoiceLook on screen instead of this tint.
        Color tint = chosen ? Color::FromBytes(255, 235, 4) : Color::white();
        label->color = tint;
        mark->color = tint;
        ChoiceLook look = ChoiceLook::For(chosen, DisplayPrefs::colorBlindSafe());
        Extent faces = Paint(look.fill);
        ASSERT_GT(faces.vertices, 0) << "chosen " << chosen;
        // The buttons cover x from 100 to 300 and from 700 to 900. One extent that reaches both
        // outer edges means both faces were painted in the same fill.
        EXPECT_LE(faces.minX, 100 + 1) << "the quality choice's face, chosen " << chosen;
        EXPECT_GE(faces.maxX, 900 - 1) << "the control choice's face, chosen " << chosen;
        Extent ink = Paint(look.text);
        // The same reasoning holds for the text: ink left of 300 can only belong to the first
        // button's label, and ink right of 700 to the second's.
        EXPECT_LT(ink.minX, 300) << "the quality label in the choice's ink";
        EXPECT_GT(ink.maxX, 700) << "the control label in the choice's ink";
    }
}

} // namespace
} // namespace cd
