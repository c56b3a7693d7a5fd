#include <gtest/gtest.h>

#include "platform/runtime/Binding.h"
#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "tests/TempDir.h"

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

namespace cd::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// A shop screen that counts its visits as it is shown, and may flush the store as it does.
class ShopPanel : public Component {
    CD_COMPONENT(ShopPanel, Component)
public:
    static inline bool saveOnShow = false;
    void OnEnable() override {
        Prefs::SetInt("ShopVisits", Prefs::GetInt("ShopVisits") + 1);
        if (saveOnShow) {
            Prefs::Save();
        }
    }
};

// Runs game code from its Start or its Update, as a component of the game would.
class Caller : public Component {
    CD_COMPONENT(Caller, Component)
public:
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    void Start() override { RunOnce(onStart); }
    void Update() override { RunOnce(onUpdate); }

private:
    static void RunOnce(std::function<void()>& f) {
        if (f) {
            auto run = std::move(f);
            f = nullptr;
            run();
        }
    }
};

CD_REGISTER(ShopPanel)
CD_REGISTER(Caller)

// The purchase of a car: the debit, the shop panel shown (its OnEnable runs inside this
// handler), then the ownership. `between` runs after the nested callback has returned.
void BuyCar(GameObject* panel, const std::function<void()>& between) {
    Prefs::SetInt("TotalCash", Prefs::GetInt("TotalCash") - 300);
    panel->SetActive(true);
    between();
    Prefs::SetInt("CarBOwned", 1);
}

GameObject* MakeHiddenPanel(Runtime& rt) {
    GameObject* panel = rt.CreateObject("ShopPanel");
    panel->SetActive(false);
    panel->AddComponent<ShopPanel>();
    return panel;
}

// Reports to the parent through `fd` and waits there to be killed.
[[noreturn]] void AwaitKill(int fd) {
    char reached = 1;
    if (write(fd, &reached, 1) != 1) {
        _exit(2);
    }
    for (;;) {
        pause();
    }
}

struct KillCase {
    const char* name;
    bool killBetweenWrites; // else killed once the click has returned
    bool panelSaves;        // the nested OnEnable asks for an explicit flush
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.name;
}

class CommitScopeKill : public testing::TestWithParam<KillCase> {};

// A player buys a car and the game is killed: in the middle of the handler, the debit, the
// visit and the ownership are all lost; once the handler has returned, all three are kept.
TEST_P(CommitScopeKill, PurchaseKilledMidwayLosesBothWritesOrNeither) {
    const KillCase c = GetParam();
    TempDir dir("cd-commit-scope");
    const auto file = dir / "player.db";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        auto store = Store::Open(file);
        Prefs::Install(store.get());
        {
            CommitScope firstLaunch;
            Prefs::SetInt("TotalCash", 500);
        }
        Runtime rt;
        ShopPanel::saveOnShow = c.panelSaves;
        GameObject* panel = MakeHiddenPanel(rt);
        Event buyButton;
        buyButton.AddListener([&] {
            BuyCar(panel, [&] {
                if (c.killBetweenWrites) {
                    AwaitKill(ends[1]);
                }
            });
        });
        buyButton.Invoke();
        AwaitKill(ends[1]);
    }
    close(ends[1]);
    char reached = 0;
    ASSERT_EQ(read(ends[0], &reached, 1), 1) << "the child ended before the kill point";
    close(ends[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = Store::Open(file);
    const bool kept = !c.killBetweenWrites;
    EXPECT_EQ(store->GetInt("TotalCash"), kept ? 200 : 500);
    EXPECT_EQ(store->GetInt("CarBOwned"), kept ? 1 : 0);
    EXPECT_EQ(store->GetInt("ShopVisits"), kept ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, CommitScopeKill,
                         testing::Values(KillCase{"KilledBetweenWrites", true, false},
                                         KillCase{"KilledBetweenWritesPanelSaves", true, true},
                                         KillCase{"KilledAfterTheClick", false, false},
                                         KillCase{"KilledAfterTheClickPanelSaves", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

Task<> AfterAFrame(std::function<void()> body) {
    co_await NextFrame{};
    body();
}

struct DispatchCase {
    const char* name;
    // Runs `handler` through one kind of dispatch, with the frames that takes.
    void (*dispatch)(Runtime& rt, std::function<void()> handler);
};

const DispatchCase kDispatches[] = {
    {"ButtonListener",
     [](Runtime&, std::function<void()> handler) {
         Event button;
         button.AddListener(std::move(handler));
         button.Invoke();
     }},
    {"Start",
     [](Runtime& rt, std::function<void()> handler) {
         rt.CreateObject("Caller")->AddComponent<Caller>()->onStart = std::move(handler);
         rt.Frame(kFrame);
     }},
    {"Update",
     [](Runtime& rt, std::function<void()> handler) {
         rt.CreateObject("Caller")->AddComponent<Caller>()->onUpdate = std::move(handler);
         rt.Frame(kFrame);
     }},
    {"SequenceStep",
     [](Runtime& rt, std::function<void()> handler) {
         rt.CreateObject("Caller")->AddComponent<Caller>()->StartCoroutine(
             AfterAFrame(std::move(handler)));
         rt.Frame(kFrame);
         rt.Frame(kFrame);
     }},
    {"FrameHook",
     [](Runtime& rt, std::function<void()> handler) {
         bool ran = false;
         rt.AddHook(FramePhase::FrameStart, [&ran, handler] {
             if (!ran) {
                 ran = true;
                 handler();
             }
         });
         rt.Frame(kFrame);
     }},
    // A frame stepped from inside an open scope (a scenario command) keeps its own events.
    {"UpdateInAFrameSteppedInsideAScope",
     [](Runtime& rt, std::function<void()> handler) {
         CommitScope command;
         rt.CreateObject("Caller")->AddComponent<Caller>()->onUpdate = std::move(handler);
         rt.Frame(kFrame);
         EXPECT_FALSE(Prefs::Current()->HasPendingWrites());
     }},
};

void PrintTo(const DispatchCase& c, std::ostream* out) {
    *out << c.name;
}

class CommitScopeDispatch : public testing::TestWithParam<DispatchCase> {};

// Whatever runs the handler, the nested OnEnable commits nothing of it, and the handler's
// writes are committed when it returns.
TEST_P(CommitScopeDispatch, HandlerCommitsOnceAsTheOutermostCallbackReturns) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    {
        Runtime rt;
        ShopPanel::saveOnShow = false;
        GameObject* panel = MakeHiddenPanel(rt);
        bool debitPendingAfterNestedCallback = false;
        bool ran = false;
        GetParam().dispatch(rt, [&] {
            BuyCar(panel, [&] { debitPendingAfterNestedCallback = store->HasPendingWrites(); });
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_TRUE(debitPendingAfterNestedCallback) << "the nested OnEnable committed early";
        EXPECT_FALSE(store->HasPendingWrites()) << "the handler's writes were left uncommitted";
        EXPECT_EQ(store->GetInt("TotalCash"), -300);
        EXPECT_EQ(store->GetInt("CarBOwned"), 1);
    }
    Prefs::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(, CommitScopeDispatch, testing::ValuesIn(kDispatches),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cd::test
