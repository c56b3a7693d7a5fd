#include <cmath>
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/TextureCache.h"
#include "platform/desktop/UiPainter.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestScene.h"

namespace cd {
namespace {

// Paints a widget scene into an ImGui draw list, without a window or a GPU, and reads back
// where each colour landed.
class UiPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        fonts.Load(*io.Fonts);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        io.DisplaySize = ImVec2(1280, 720);
        canvas = scene.AddCanvas("Canvas");
    }
    void TearDown() override { ImGui::DestroyContext(); }

    struct Extent {
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        int vertices = 0;
    };

    // Where the vertices of one colour lie, in ImGui's top-down pixels. Surfaces get a slight
    // sheen, so colours match within a few steps; the see-through edge vertices do not count.
    Extent Paint(const Color& colour) {
        ImGui::NewFrame();
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        painter.Paint(list, 1280, 720);
        ImVec4 want(colour.r, colour.g, colour.b, colour.a);
        Extent e;
        for (const ImDrawVert& v : list.VtxBuffer) {
            ImVec4 got = ImGui::ColorConvertU32ToFloat4(v.col);
            bool sameRgb = std::fabs(got.x - want.x) < 0.07f && std::fabs(got.y - want.y) < 0.07f &&
                           std::fabs(got.z - want.z) < 0.07f;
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

    Image* AddImage(GameObject* parent, const char* name, Rect rect, Color colour) {
        auto* image = scene.AddPanel(parent, name, rect)->GetComponent<Image>();
        image->color = colour;
        return image;
    }

    test::UiTestScene scene;
    FontLibrary fonts;
    TextureCache textures;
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
    EXPECT_EQ(Paint(Color(0, 1, 0, 1)).vertices, 0) << "drawn at full strength in a faded group";
    EXPECT_GT(Paint(Color(0, 1, 0, 0.5f)).vertices, 0);
    group->alpha = 0;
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
    EXPECT_LT(labelMiddle, 720 - 300 - 32) << "the label sits on the raised face, above the lip";

    button->OnPointerDown({600, 332});
    Extent pressedFace = Paint(Color::white());
    Extent pressedWords = Paint(Color::FromBytes(255, 235, 4));
    EXPECT_GT(pressedFace.minY, face.minY) << "the face goes down";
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
    EXPECT_NEAR(quarter.maxX - quarter.minX, 100, 1.5f);
    EXPECT_NEAR(quarter.minX, 100, 1);
    bar->fillOrigin = 1; // from the right
    EXPECT_NEAR(Paint(Color::red()).minX, 400, 1);
    bar->fillAmount = 3; // clamped when drawn
    EXPECT_NEAR(Paint(Color::red()).maxX - Paint(Color::red()).minX, 400, 1.5f);
}

} // namespace
} // namespace cd
