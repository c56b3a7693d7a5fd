/*
 * Drives AdsManager against LocalAdNetwork in fixed frames of 1/60 s, with the player's record
 * kept in an in-memory store. SetUp connects the store and the paint hook, fills in the ad ids and
 * steps one frame so that the manager starts. From there a test lets the one-second load latency
 * pass, shows an advertisement, watches or closes it, and steps another frame, because the manager
 * hears of network events at a frame's start. The results are read from the record, the log and
 * the network's count of load calls.
 */
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "core/PlayerRecord.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {

// Stands for the garage's paint component: records what the payout stored when it was asked
// to apply the sticker.
class FakePaint : public Component, public RewardedStickerTarget {
    CD_COMPONENT(FakePaint, Component)
public:
    static inline Ref<FakePaint> instance;
    std::string carName = "Roadster";
    std::string SelectedSticker = "Sticker3";
    std::vector<std::string> skinWhenChecked;

    std::string StickerCarName() const override { return carName; }
    std::string PickedSticker() const override { return SelectedSticker; }
    void CheckColor() override {
        // Reading the record at the moment of the call is what shows the order: had the payout
        // applied the sticker before storing it, an empty text would be recorded here.
        skinWhenChecked.push_back(PlayerRecord::GetString(PlayerRecord::SkinKey(carName)));
    }
};
CD_REGISTER(FakePaint)

namespace {

constexpr double kFrame = 1.0 / 60;

class AdsManagerTest : public testing::Test {
protected:
    // The ids and the latency must be in place before the frame at the end, since the manager's
    // Start runs in it and begins the first loads.
    void SetUp() override {
        Prefs::Install(store_.get());
        AdsManager::paintInstance = []() -> RewardedStickerTarget* {
            return FakePaint::instance.get();
        };
        GameObject* object = rt_.CreateObject("AdsManager");
        ads_ = object->AddComponent<AdsManager>();
        ads_->VideoAdID = "video-game";
        ads_->AdmobAppID = "app";
        ads_->AdmobInterstitialID = "unit/interstitial";
        ads_->AdmobRewardedID = "unit/rewarded";
        ads_->AdmobBannerID = "unit/banner";
        LocalAdNetwork::SetLatency(1);
        rt_.Frame(kFrame); // Start
    }
    // The hook, the paint reference and the installed store are static and would carry over into
    // the next test, so they are cleared while the fixture's members still exist.
    void TearDown() override {
        AdsManager::paintInstance = nullptr;
        FakePaint::instance.Reset();
        Prefs::Install(nullptr);
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under a whole number
        // loses none: Run(1.1) steps 66 frames and Run(0.5) steps 30.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            rt_.Frame(kFrame);
        }
    }
    FakePaint* MakePaint() {
        FakePaint* paint = rt_.CreateObject("Car")->AddComponent<FakePaint>();
        FakePaint::instance = paint;
        return paint;
    }
    void ShowLoadedRewarded() {
        // 1.1 s takes the load begun at start-up past its latency of 1 s.
        Run(1.1);
        ASSERT_TRUE(ads_->rewardedVideoReady);
        ads_->ShowRewardedVideo();
        ASSERT_NE(LocalAdNetwork::screenAd(), nullptr);
    }

    // Declared before the runtime and so destroyed after it: components torn down with the runtime
    // still have a living store.
    std::unique_ptr<Store> store_ = Store::OpenInMemory();
    Runtime rt_;
    LogRecorder log_;
    AdsManager* ads_ = nullptr;
};

TEST_F(AdsManagerTest, StartUpPublishesItselfKeepsTheScreenAwakeAndMarksItsObjectToSurvive) {
    EXPECT_EQ(AdsManager::instance.get(), ads_);
    EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_TRUE(ads_->gameObject()->IsSurvivor());
    EXPECT_EQ(LocalAdNetwork::appId(), "app");
}

// Three loads are expected at the end: the one from start-up, one after the payout and one after
// the close.
TEST_F(AdsManagerTest, WatchedRewardStoresThePickedStickerThenAppliesItOnce) {
    FakePaint* paint = MakePaint();
    ShowLoadedRewarded();
    LocalAdNetwork::WatchToEnd();
    LocalAdNetwork::CloseScreenAd();
    rt_.Frame(kFrame);
    ASSERT_EQ(paint->skinWhenChecked.size(), 1u);
    EXPECT_EQ(paint->skinWhenChecked[0], "Sticker3");
    EXPECT_EQ(PlayerRecord::GetString("RoadsterSkin"), "Sticker3");
    EXPECT_FALSE(store_->HasPendingWrites()); // committed with the event, as a button's are
    EXPECT_TRUE(
        log_.Contains(LogLevel::Info, "HandleRewardedAdRewarded event received for 1 Reward"));
    // The payout and the close each asked for the next one.
    EXPECT_EQ(LocalAdNetwork::CallCount("rewarded-load"), 3);
}

// The advertisement is closed one second short of its end. The second load comes from the close
// alone, so a missed reward still leaves a new advertisement on its way.
TEST_F(AdsManagerTest, RewardClosedEarlyPaysNothing) {
    FakePaint* paint = MakePaint();
    ShowLoadedRewarded();
    Run(9); // of a 10 s advertisement
    LocalAdNetwork::CloseScreenAd();
    rt_.Frame(kFrame);
    EXPECT_TRUE(paint->skinWhenChecked.empty());
    EXPECT_EQ(PlayerRecord::GetString("RoadsterSkin"), "");
    EXPECT_FALSE(log_.Contains("HandleRewardedAdRewarded"));
    EXPECT_EQ(LocalAdNetwork::CallCount("rewarded-load"), 2);
}

TEST_F(AdsManagerTest, PaintComponentGoneBeforeThePayoutAppliesNothingAndAsksForTheNextOne) {
    FakePaint* paint = MakePaint();
    ShowLoadedRewarded();
    // The frame that follows carries out the destruction, so by the time of the payout the paint
    // hook has no component to give.
    Destroy(paint->gameObject());
    rt_.Frame(kFrame);
    LocalAdNetwork::WatchToEnd();
    rt_.Frame(kFrame);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "no sticker was applied"));
    EXPECT_EQ(PlayerRecord::GetString("RoadsterSkin"), "");
    // Start-up and the payout account for the two loads; the advertisement has not been closed
    // here.
    EXPECT_EQ(LocalAdNetwork::CallCount("rewarded-load"), 2);
}

// The first load starts at about 0 s and would be ready at 1 s; its replacement starts at 0.5 s
// and is due at 1.5 s. The checks at about 1.1 s and 1.6 s fall on either side of that second
// time.
TEST_F(AdsManagerTest, ALaterRequestReplacesTheLoadingInterstitial) {
    Run(0.5);
    ads_->ShowInterstitialAd(); // the first load is still out: a second one starts
    Run(0.6);
    // The first request's second has passed; only the current one counts.
    EXPECT_FALSE(ads_->interstitialReady);
    Run(0.5);
    EXPECT_TRUE(ads_->interstitialReady);
    ads_->ShowInterstitialAd();
    ASSERT_NE(LocalAdNetwork::screenAd(), nullptr);
    EXPECT_EQ(LocalAdNetwork::screenAd()->format, AdFormat::Interstitial);
}

TEST_F(AdsManagerTest, EventsWaitForTheStartOfTheNextFrame) {
    // Even with no latency the loaded event is held until a frame begins, which separates the
    // delay of delivery from the delay of loading.
    LocalAdNetwork::SetLatency(0);
    ads_->ShowInterstitialAd(); // nothing loaded yet: a new load
    EXPECT_FALSE(ads_->interstitialReady);
    rt_.Frame(kFrame);
    EXPECT_TRUE(ads_->interstitialReady);
    ads_->ShowInterstitialAd();
    LocalAdNetwork::CloseScreenAd();
    EXPECT_TRUE(ads_->interstitialReady); // the close has not reached the manager yet
    rt_.Frame(kFrame);
    EXPECT_FALSE(ads_->interstitialReady);
}

// The count stays at the single start-up load: neither the reward nor the close may reach the
// destroyed manager, which would otherwise log the payout and ask for more.
TEST_F(AdsManagerTest, AnAdvertisementClosedAfterTheManagerIsGoneReachesNoOne) {
    ShowLoadedRewarded();
    Destroy(ads_->gameObject());
    rt_.Frame(kFrame);
    LocalAdNetwork::WatchToEnd();
    LocalAdNetwork::CloseScreenAd();
    rt_.Frame(kFrame);
    EXPECT_FALSE(log_.Contains("HandleRewardedAdRewarded"));
    EXPECT_EQ(LocalAdNetwork::CallCount("rewarded-load"), 1);
}

} // namespace
} // namespace cd
