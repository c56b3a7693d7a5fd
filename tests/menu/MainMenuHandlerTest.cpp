#include <gtest/gtest.h>

#include "menu/MainMenuHandler.h"
#include "platform/app/Application.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

// Quitting must leave the player's record exactly as it was: the write would be the last thing
// a killed process does, and nothing the menu knows needs saving.
TEST(MainMenuHandler, ExitYesQuitsWithoutWritingAStoredSetting) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    {
        Runtime rt;
        ASSERT_TRUE(rt.LoadSceneNow("MainMenu"));
        rt.Frame(1.0 / 60);
        auto* menu = FindObjectOfType<MainMenuHandler>();
        ASSERT_NE(menu, nullptr);
        menu->Exit();
        menu->ExitYes();
        EXPECT_TRUE(Application::quitRequested());
        EXPECT_FALSE(store->HasPendingWrites());
    }
    Prefs::Install(nullptr);
}

} // namespace
} // namespace cd
