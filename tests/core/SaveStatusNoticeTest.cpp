#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/SaveStatusNotice.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "tests/TempDir.h"

namespace cd {
namespace {

namespace fs = std::filesystem;

// The notice follows the store of the moment, frame by frame, in either direction: a store
// that cannot be written, one that saves, none at all.
TEST(SaveStatusNotice, ShowsWhileTheStoreIsNotSavingAndHidesWhenItIs) {
    test::TempDir dir;
    fs::create_directory(dir / "blocked.db"); // a folder where the store file would go
    LogRecorder log;
    auto blocked = Store::Open(dir / "blocked.db");
    auto saving = Store::Open(dir / "player.db");
    ASSERT_EQ(blocked->Status(), StoreStatus::Waiting);
    ASSERT_EQ(saving->Status(), StoreStatus::Saving);

    struct Step {
        const char* name;
        Store* store;
        bool shown;
    };
    const Step steps[] = {
        {"saving at launch", saving.get(), false},
        {"the store cannot be written", blocked.get(), true},
        {"saving again", saving.get(), false},
        {"no store: nothing is kept", nullptr, true},
    };

    Runtime rt;
    GameObject* root = rt.CreateObject("SaveStatus");
    GameObject* line = rt.CreateObject("Notice", &root->transform());
    line->SetActive(false);
    Prefs::Install(steps[0].store);
    root->AddComponent<SaveStatusNotice>()->notice = line;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Prefs::Install(step.store);
        rt.Frame(1.0 / 60);
        EXPECT_EQ(line->activeInHierarchy(), step.shown);
    }
    Prefs::Install(nullptr);
}

} // namespace
} // namespace cd
