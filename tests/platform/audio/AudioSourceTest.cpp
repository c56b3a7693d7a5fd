/*
 * Plays clips through an AudioSource and checks both what the source reports and what the sound
 * backend is told. The fixture installs a recording backend, creates one silent source and
 * advances the runtime in frames of 1/60 s. Playback is modelled by those frames and no sound is
 * heard, so expected positions can be worked out from the number of frames run. Clips of 1 s and
 * 0.5 s keep the sums short.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd::test {
namespace {

// Keeps what the model told the backend, voice by voice.
class RecordingBackend : public AudioBackend {
public:
    // The start request is kept apart from the latest volume, so a test can tell how a voice began
    // from how it was changed later.
    struct Voice {
        VoiceStart start;
        float volume = 0;
        bool stopped = false;
        bool paused = false;
    };
    std::map<VoiceId, Voice> voices;
    bool allPaused = false;

    // The current volume begins as the one in the start request, so it is meaningful before the
    // first SetVoiceVolume.
    void StartVoice(VoiceId id, const VoiceStart& s) override { voices[id] = {s, s.volume}; }
    void StopVoice(VoiceId id) override { voices[id].stopped = true; }
    void SetVoicePaused(VoiceId id, bool paused) override { voices[id].paused = paused; }
    void SetVoiceVolume(VoiceId id, float volume) override { voices[id].volume = volume; }
    void SetVoicePitch(VoiceId, float) override {}
    void SetVoiceLoop(VoiceId, bool) override {}
    void SetVoicePosition(VoiceId, const Vector3&, float) override {}
    void SetListener(const Vector3&, const Quaternion&) override {}
    void PauseAll(bool paused) override { allPaused = paused; }
};

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<RecordingBackend>();
        // AudioSystem takes ownership of the backend, so only a plain pointer is kept. It must not
        // be used once TearDown has replaced the backend.
        backend = recording.get();
        AudioSystem::SetBackend(std::move(recording));
        source = runtime.CreateObject("Speaker")->AddComponent<AudioSource>();
        // Keeps the source quiet until a test calls Play, so the voices recorded are the ones the
        // test asked for.
        source->playOnAwake = false;
    }
    // Runs before the fixture's members are destroyed, so the runtime is torn down with the
    // recording backend already removed.
    void TearDown() override { AudioSystem::SetBackend(nullptr); }

    // Real seconds, in frames of 1/60 s.
    void Run(double seconds) {
        for (int frames = static_cast<int>(seconds * 60 + 0.5); frames > 0; --frames) {
            runtime.Frame(1.0 / 60);
        }
    }

    Runtime runtime;
    RecordingBackend* backend = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> second = AudioClip::Create("second", 1.0f);
    std::shared_ptr<AudioClip> half = AudioClip::Create("half", 0.5f);
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthInRealTimeWhateverTheTimeScale) {
    source->clip = second;
    source->Play();
    // Scaled time stands still from here on, yet the clip must go on: the next run adds 54 frames,
    // or 0.9 s.
    Time::set_timeScale(0);
    Run(0.9);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.9f, 0.02f);
    Run(0.2);
    EXPECT_FALSE(source->isPlaying());
    ASSERT_EQ(backend->voices.size(), 1u);
    EXPECT_TRUE(backend->voices.begin()->second.stopped) << "a finished sound frees its voice";
}

TEST_F(AudioSourceTest, GlobalPauseFreezesPlaybackExceptForSourcesThatIgnoreIt) {
    auto* menu = runtime.CreateObject("MenuSound")->AddComponent<AudioSource>();
    menu->playOnAwake = false;
    menu->ignoreListenerPause = true;
    source->clip = menu->clip = second;
    source->Play();
    menu->Play();
    Run(0.5);
    AudioListener::set_pause(true);
    EXPECT_TRUE(backend->allPaused);
    Run(3);
    EXPECT_TRUE(source->isPlaying()) << "held by the pause, still playing";
    // The menu source ignores the pause, so 0.5 s and 3 s together take it past the end of its 1 s
    // clip.
    EXPECT_FALSE(menu->isPlaying());
    AudioListener::set_pause(false);
    // Paused time does not count: 0.5 s before and 0.4 s now make 0.9 s, still short of 1 s. The
    // next 0.2 s passes the end.
    Run(0.4);
    EXPECT_TRUE(source->isPlaying());
    Run(0.2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsCountAsPlayingAndStopEndsThemAll) {
    source->PlayOneShot(half);
    Run(0.3);
    source->PlayOneShot(half); // overlaps the first, ends 0.8 s in
    Run(0.3);
    // At 0.6 s the first shot has ended, and only the second, started at 0.3 s, keeps the source
    // playing.
    EXPECT_TRUE(source->isPlaying());
    Run(0.3);
    EXPECT_FALSE(source->isPlaying());

    source->PlayOneShot(second);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndPauseHoldsItsPosition) {
    source->clip = half;
    source->loop = true;
    source->Play();
    Run(1.6);
    EXPECT_TRUE(source->isPlaying());
    // 1.6 s is three whole passes of 0.5 s and 0.1 s into the fourth.
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // A second spent paused must leave the position at 0.1 s.
    Run(1);
    source->UnPause();
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SwitchingTheObjectOffStopsItAndOnAgainReplaysWithPlayOnAwake) {
    source->clip = second;
    // The object is already awake, so this flag does not matter until it is switched on again
    // below.
    source->playOnAwake = true;
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    LogRecorder log;
    source->Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Can not play a disabled audio source"));
    source->gameObject()->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, BackendHearsVolumeMuteAndMixerGroupChangesEachFrame) {
    auto mixer = AudioMixer::Create("SourceTestMixer", {"Master/Driving"});
    mixer->SetGroupVolume("Master", 0.5f);
    source->outputAudioMixerGroup = mixer->FindGroup("Driving");
    source->clip = second;
    source->volume = 0.8f;
    source->Play();
    // References into a std::map stay valid when other entries are added, so this one can be read
    // again after the next frame.
    RecordingBackend::Voice& voice = backend->voices.begin()->second;
    // 0.8 of the source times 0.5 from Master gives 0.4. The start request already carries it,
    // with no frame needed in between.
    EXPECT_FLOAT_EQ(voice.start.volume, 0.4f);

    source->mute = true;
    // One frame is needed for the backend to hear of the mute.
    Run(1.0 / 60);
    EXPECT_FLOAT_EQ(voice.volume, 0);
    EXPECT_TRUE(source->isPlaying()) << "a muted source plays silently";
}

} // namespace
} // namespace cd::test
