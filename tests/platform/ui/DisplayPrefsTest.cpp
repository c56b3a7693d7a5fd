#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DisplayPrefs.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

struct ScaleCase {
    const char* name;
    int stored; // "UiScale" as stored; 0 for none
    int width, height;
    float factor; // the player's scale as a canvas at 1280x720 reference applies it
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

// A 1280x720 reference, matched half on width and half on height, as the game's canvases are.
const ScaleCase kScales[] = {
    {"nothing stored", 0, 1280, 720, 1.0f},
    {"smaller", 80, 1280, 720, 0.8f},
    {"larger at 16:9", 120, 1280, 720, 1.2f},
    {"larger on a big screen", 120, 3840, 2160, 1.2f},
    // A tall window already leaves the layout no spare width: it cannot grow there.
    {"larger in portrait", 120, 405, 720, 1.0f},
    {"smaller in portrait", 80, 405, 720, 0.8f},
    // 4:3 has a little spare height and less spare width than 120 % needs.
    {"larger at 4:3", 120, 1024, 768, 1.0392f},
    {"out of range above", 300, 1280, 720, 1.0f},
    {"out of range below", 10, 1280, 720, 1.0f},
};

class CanvasScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, ThePlayersScaleGrowsOnlyWhileTheLayoutStillFits) {
    const ScaleCase& c = GetParam();
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    store->SetInt("UiScale", c.stored);
    DisplayPrefs::Load();
    Screen::SetResolution(c.width, c.height);
    {
        Runtime rt;
        GameObject* object = rt.CreateObject("Canvas");
        auto* canvas = object->AddComponent<Canvas>();
        canvas->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1280, 720};
        canvas->matchWidthOrHeight = 0.5f;
        EXPECT_NEAR(canvas->ScaleFactor() / canvas->BaseScaleFactor(), c.factor, 1e-3);
        // Grown or not, the canvas keeps the room the screens are laid out for.
        Vector2 room = canvas->CanvasSize();
        if (c.factor > 1) {
            EXPECT_GE(room.x, 1280 * DisplayPrefs::kFitShare - 0.5f);
            EXPECT_GE(room.y, 720 * DisplayPrefs::kFitShare - 0.5f);
        }
        bool outOfRange = c.stored != 0 && (c.stored < DisplayPrefs::kMinScale ||
                                            c.stored > DisplayPrefs::kMaxScale);
        EXPECT_EQ(DisplayPrefs::problem().empty(), !outOfRange);
    }
    Prefs::Install(nullptr);
    DisplayPrefs::Load();
    Screen::SetResolution(1280, 720);
}

INSTANTIATE_TEST_SUITE_P(, CanvasScale, testing::ValuesIn(kScales), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

TEST(DisplayPrefs, AScaleOutOfRangeIsRefusedAndNothingChanges) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    DisplayPrefs::Load();
    EXPECT_EQ(DisplayPrefs::SetUiScale(110), "");
    EXPECT_EQ(store->GetInt("UiScale"), 110);
    EXPECT_NE(DisplayPrefs::SetUiScale(130), "");
    EXPECT_EQ(DisplayPrefs::uiScalePercent(), 110);
    EXPECT_EQ(store->GetInt("UiScale"), 110);
    Prefs::Install(nullptr);
    DisplayPrefs::Load();
}

} // namespace
} // namespace cd
