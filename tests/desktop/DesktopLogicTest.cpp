/*
 * Checks the desktop platform's decisions that can be computed without opening a window: widget
 * looks, sound conversion and mixing, key names, link filtering, ad layout, matrices, shadow
 * casters and font sizes. Most tests pass plain values to a function and compare the result with
 * one worked out by hand. Sound goes from WAV bytes to a float clip, and the playback tests read
 * generated clips at a given rate and gain. The key test is the one that needs a running game,
 * because fed keys become readable after a frame.
 */
#include <SDL.h>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/audio/AudioClip.h"
#include "platform/desktop/AdScreen.h"
#include "platform/desktop/DeviceNames.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/Matrices.h"
#include "platform/desktop/PcmClip.h"
#include "platform/desktop/PlayerKeys.h"
#include "platform/desktop/ShadowReach.h"
#include "platform/desktop/SpatialMix.h"
#include "platform/desktop/VoicePlayback.h"
#include "platform/desktop/WebLinks.h"
#include "platform/desktop/WidgetLook.h"
#include "platform/input/Input.h"
#include "platform/input/InputFeed.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// ---------------------------------------------------------------- widget looks

struct LookCase {
    // Becomes part of the generated test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    WidgetFacts facts;
    WidgetShape shape;
    WidgetShadow shadow;
    bool raised;
};

// A widget with no special role on a 1280 by 720 screen; whatever is not set here keeps its
// default.
WidgetFacts Facts(Rect rect) {
    WidgetFacts f;
    f.rect = rect;
    f.screenWidth = 1280;
    f.screenHeight = 720;
    return f;
}

// Lets a case be written as a single expression inside the value list: the change is applied to a
// fresh set of facts, so cases cannot affect each other.
template <class Fn> WidgetFacts With(Rect rect, Fn change) {
    WidgetFacts f = Facts(rect);
    change(f);
    return f;
}

class WidgetLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(WidgetLooks, FollowWhatTheRectangleIsFor) {
    const LookCase& c = GetParam();
    WidgetLook look = WidgetLook::Choose(c.facts);
    EXPECT_EQ(look.shape, c.shape);
    EXPECT_EQ(look.shadow, c.shadow);
    EXPECT_EQ(look.raisedFace, c.raised);
    // A radius above half the short side would make opposite corners overlap. For the 200 by 64
    // button the limit is 32.
    float shortSide = std::min(c.facts.rect.width, c.facts.rect.height);
    EXPECT_LE(look.radius, shortSide * 0.5f) << "corners larger than the widget";
}

// Neighbouring cases tend to differ in one fact, which shows what decides the look. The stripe is
// wider than the screen yet only 6 high, so it does not count as a background. The last case is 52
// pixels wide at 2 pixels per unit, the same 26 units as the small marker, and so is a circle too.
INSTANTIATE_TEST_SUITE_P(
    Desktop, WidgetLooks,
    ::testing::Values(
        LookCase{"ScreenBackgroundStaysSquare", Facts({0, 0, 1280, 720}), WidgetShape::Flat,
                 WidgetShadow::None, false},
        LookCase{"FaderCoverLargerThanTheScreenStaysSquare", Facts({-10, -10, 1400, 800}),
                 WidgetShape::Flat, WidgetShadow::None, false},
        LookCase{"ThinStripeIsAPill", Facts({0, 300, 1600, 6}), WidgetShape::Pill,
                 WidgetShadow::None, false},
        LookCase{"SliderTrackIsAPill",
                 With({320, 200, 640, 22}, [](WidgetFacts& f) { f.insideSlider = true; }),
                 WidgetShape::Pill, WidgetShadow::None, false},
        LookCase{"ButtonIsRaisedWithAShadow",
                 With({100, 100, 200, 64}, [](WidgetFacts& f) { f.isButton = true; }),
                 WidgetShape::Rounded, WidgetShadow::Button, true},
        LookCase{"PictureButtonKeepsItsPicture",
                 With({100, 100, 200, 64},
                      [](WidgetFacts& f) {
                          // With a sprite the button keeps its shape and shadow but loses the
                          // raised face, which would cover the picture.
                          f.isButton = true;
                          f.hasSprite = true;
                      }),
                 WidgetShape::Rounded, WidgetShadow::Button, false},
        LookCase{"ImageOverAButtonTakesTheButtonsFace",
                 With({100, 100, 200, 64}, [](WidgetFacts& f) { f.coversButton = true; }),
                 WidgetShape::Rounded, WidgetShadow::None, true},
        LookCase{"SmallSquareMarkerIsADot", Facts({600, 300, 26, 26}), WidgetShape::Circle,
                 WidgetShadow::None, false},
        LookCase{"PanelWithContentsCastsAShadow",
                 With({230, 100, 820, 520}, [](WidgetFacts& f) { f.hasChildren = true; }),
                 WidgetShape::Rounded, WidgetShadow::Panel, false},
        LookCase{"BigScaledCanvasKeepsTheSameChoices",
                 With({40, 40, 52, 52}, [](WidgetFacts& f) { f.unit = 2; }), WidgetShape::Circle,
                 WidgetShadow::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- sound

// A WAV file's bytes: PCM samples of `bits` (8 or 16), `channels` interleaved.
std::vector<uint8_t> Wav(int channels, int frequency, int bits, const std::vector<int>& samples) {
    std::vector<uint8_t> out;
    // WAV numbers are stored with the lowest byte first, so 36 is written as 36, 0, 0, 0. Shifting
    // the value gives this order on any machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // The list counts single samples and not frames: four 16-bit stereo samples are 8 bytes but
    // only two frames.
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes. What remains before the samples is 4 for
    // WAVE, 24 for the format chunk with its header and 8 for the data header, 36 in all.
    put32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    // Format 1 is uncompressed PCM. The later fields depend on each other: 16-bit stereo at 22050
    // Hz has 4 bytes per frame and 88200 bytes per second.
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(frequency));
    put32(static_cast<uint32_t>(frequency * channels * bits / 8));
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    // 8-bit samples are given as 0 to 255 and written as they are. 16-bit ones are signed, and the
    // casts keep the two's complement bits, so -32768 becomes the bytes 0 and 128.
    for (int s : samples) {
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>(s));
        } else {
            put16(static_cast<uint16_t>(static_cast<int16_t>(s)));
        }
    }
    return out;
}

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// failed parse therefore returns an empty clip instead of dereferencing null.
PcmClip ClipOf(const std::vector<uint8_t>& wav) {
    std::string error;
    auto clip = AudioClip::FromWav(wav, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip ? PcmClip::From(*clip) : PcmClip{};
}

TEST(PcmClip, ConvertsSamplesToFloatsPerChannel) {
    // Samples are divided by 32768, so 16384 becomes 0.5 and -32768 exactly -1, while 32767 stays
    // just below 1.
    PcmClip stereo = ClipOf(Wav(2, 22050, 16, {16384, -32768, 0, 32767}));
    ASSERT_EQ(stereo.channels, 2);
    ASSERT_EQ(stereo.frames(), 2);
    EXPECT_FLOAT_EQ(stereo.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(stereo.samples[1], -1.0f);
    EXPECT_EQ(stereo.frequency, 22050);

    // 8-bit WAV samples are unsigned: 128 is silence.
    PcmClip bytes = ClipOf(Wav(1, 8000, 8, {128, 255, 0}));
    EXPECT_FLOAT_EQ(bytes.samples[0], 0.0f);
    // (255 - 128) / 128 is about 0.992, hence the wide tolerance.
    EXPECT_NEAR(bytes.samples[1], 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(bytes.samples[2], -1.0f);

    // Beyond stereo, the first two channels are kept.
    PcmClip surround = ClipOf(Wav(4, 8000, 16, {100, 200, 300, 400, 500, 600, 700, 800}));
    // Eight samples on four channels are two frames. Keeping 100, 200, 500 and 600 puts 500 at
    // index 2, the first channel of the second frame.
    EXPECT_EQ(surround.channels, 2);
    EXPECT_EQ(surround.frames(), 2);
    EXPECT_NEAR(surround.samples[2], 500 / 32768.0f, 1e-6);
}

// Sample i has the value i / frames, so a rendered value tells which source frame it was read
// from. One sample is added per frame, which relies on the clip's default of one channel.
std::shared_ptr<const PcmClip> Ramp(int frames, int frequency) {
    auto clip = std::make_shared<PcmClip>();
    clip->frequency = frequency;
    for (int i = 0; i < frames; ++i) {
        clip->samples.push_back(static_cast<float>(i) / frames);
    }
    return clip;
}

TEST(VoicePlayback, PitchAndRateDecideHowFastTheClipIsRead) {
    // Output is interleaved stereo, so 100 frames take 200 floats, with frame n at 2n for the left
    // ear and 2n + 1 for the right.
    std::vector<float> out(2 * 100);
    VoicePlayback normal(Ramp(1000, 44100), false);
    normal.Render(out.data(), 100, 44100);
    EXPECT_DOUBLE_EQ(normal.position(), 100);

    // The engine at twice the revs, and a clip at half the device's rate.
    VoicePlayback revved(Ramp(1000, 44100), false);
    // The position is counted in source frames: 100 output frames at pitch 2 and equal rates use
    // up 200 of them.
    revved.SetPitch(2);
    revved.Render(out.data(), 100, 44100);
    EXPECT_DOUBLE_EQ(revved.position(), 200);
    // Each output frame advances by 22050 / 44100 = 0.5 source frames. Output frame 1 therefore
    // lies midway between the values 0 and 1/1000.
    VoicePlayback lowRate(Ramp(1000, 22050), false);
    lowRate.Render(out.data(), 100, 44100);
    EXPECT_DOUBLE_EQ(lowRate.position(), 50);
    // Between two source frames the sample is interpolated, in both ears for a mono clip.
    EXPECT_NEAR(out[2 * 1], 0.5f / 1000, 1e-6);
    EXPECT_FLOAT_EQ(out[2 * 1], out[2 * 1 + 1]);
}

TEST(VoicePlayback, EndsInSilenceUnlessLooping) {
    // The buffer starts at 9, so the zeros expected after the end must have been written by Render
    // and cannot be leftovers.
    std::vector<float> out(2 * 30, 9.0f);
    VoicePlayback once(Ramp(10, 44100), false);
    // Source frame 5 of 10 has the value 0.5, which gives 0.5 on the left and 0.5 * 0.5 = 0.25 on
    // the right.
    once.SetGains(1, 0.5f);
    once.Render(out.data(), 30, 44100);
    EXPECT_TRUE(once.Finished());
    EXPECT_FLOAT_EQ(out[2 * 5], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 5 + 1], 0.25f) << "each ear has its own gain";
    for (int i = 10; i < 30; ++i) {
        EXPECT_EQ(out[2 * i], 0.0f) << "frame " << i << " after the end";
    }

    // Thirty frames pass through the ten-frame clip three times, so output frame 25 is source
    // frame 5 again.
    VoicePlayback looped(Ramp(10, 44100), true);
    looped.Render(out.data(), 30, 44100);
    EXPECT_FALSE(looped.Finished());
    EXPECT_FLOAT_EQ(out[2 * 25], out[2 * 5]) << "the loop starts over";
    // Clearing the flag in mid-play does not cut the voice off: it plays on to the end of the
    // clip, which the next 30 frames go well past.
    looped.SetLoop(false);
    looped.Render(out.data(), 30, 44100);
    EXPECT_TRUE(looped.Finished());
}

TEST(SpatialMix, PlacedSoundsFadeWithDistanceAndPanToTheirSide) {
    Vector3 ear{0, 0, 0};
    Quaternion facingForward = Quaternion::identity();
    // The last argument says how far the sound is placed in the world. At 0 neither the distance
    // of 100 nor the side has an effect.
    SpatialMix flat = SpatialMix::Compute(ear, facingForward, {100, 0, 0}, 0);
    EXPECT_FLOAT_EQ(flat.left, 1);
    EXPECT_FLOAT_EQ(flat.right, 1);

    SpatialMix ahead = SpatialMix::Compute(ear, facingForward, {0, 0, 2}, 1);
    EXPECT_NEAR(ahead.left, ahead.right, 1e-5);
    EXPECT_NEAR(ahead.left, 1, 1e-5) << "inside the full-volume distance";

    // With the listener facing +Z, +X is to the right.
    SpatialMix right = SpatialMix::Compute(ear, facingForward, {3, 0, 0}, 1);
    EXPECT_GT(right.right, 0.9f);
    EXPECT_LT(right.left, 0.1f);
    // Turned around, the same sound is on the other side.
    SpatialMix turned = SpatialMix::Compute(ear, Quaternion::Euler(0, 180, 0), {3, 0, 0}, 1);
    EXPECT_GT(turned.left, 0.9f);

    // Volume falls in inverse proportion to distance beyond the minimum, so twice the minimum
    // gives one half.
    EXPECT_NEAR(SpatialMix::Attenuation(SpatialMix::kMinDistance * 2), 0.5f, 1e-6);
    SpatialMix gone = SpatialMix::Compute(ear, facingForward, {0, 0, 600}, 1);
    EXPECT_EQ(gone.left + gone.right, 0);
    // At distance 600 the placed part is silent, so the result is 0.5 * 1 from the flat part plus
    // 0.5 * 0 from the placed part.
    SpatialMix half = SpatialMix::Compute(ear, facingForward, {0, 0, 600}, 0.5f);
    EXPECT_NEAR(half.left, 0.5f, 1e-5) << "half placed keeps half its volume";
}

// ---------------------------------------------------------------- devices

TEST(DeviceNames, KeysAndGamepadButtonsReachTheGamesControls) {
    Runtime runtime; // Input keeps its state per running game
    struct KeyCase {
        SDL_Keycode key;
        const char* readAs;
    };
    const KeyCase keys[] = {{SDLK_LSHIFT, "left shift"},
                            {SDLK_SPACE, "space"},
                            {SDLK_ESCAPE, "escape"},
                            {SDLK_UP, "up"},
                            {SDLK_w, "w"},
                            {SDLK_h, "h"},
                            {SDLK_RETURN, "return"},
                            {SDLK_KP_ENTER, "enter"},
                            {SDLK_LCTRL, "left ctrl"}};
    // Keys are pressed through the names DeviceNames gives and read back through the names the
    // game uses, so a difference between the two fails here. They are never released, so all are
    // still held when the buttons are read.
    for (const KeyCase& k : keys) {
        InputFeed::KeyDown(DeviceNames::Key(k.key));
    }
    runtime.Frame(1.0 / 60);
    for (const KeyCase& k : keys) {
        EXPECT_TRUE(Input::GetKey(k.readAs)) << k.readAs;
    }
    EXPECT_TRUE(Input::GetButton("Submit"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_EQ(DeviceNames::Key(SDLK_UNKNOWN), "");

    // Without this the keys held from the first half would satisfy the gamepad checks, and a key
    // already down could not count as newly pressed.
    Input::ResetInputAxes();
    for (int button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START,
                       SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}) {
        // One gamepad button can stand for several keys, so every name it returns is pressed.
        for (const std::string& key : DeviceNames::GamepadButton(button)) {
            InputFeed::KeyDown(key);
        }
    }
    runtime.Frame(1.0 / 60);
    EXPECT_TRUE(Input::GetButtonDown("Submit")) << "A presses the selected button";
    EXPECT_TRUE(Input::GetKeyDown("escape")) << "Start pauses";
    EXPECT_TRUE(Input::GetKeyDown("up")) << "the D-pad moves the selection";
    EXPECT_TRUE(Input::GetKey("left shift")) << "a shoulder button is the nitro";
}

// The tilt is a gravity direction whose x runs from -1 at the left edge to 1 at the right. At the
// edges x alone already has length 1, so the other parts must vanish there. The pointer at 250
// checks the length between those points.
TEST(InputRouter, PointerTiltLeansWithTheMouseAcrossTheWindow) {
    Vector3 left = InputRouter::TiltFromPointer(0, 1000);
    Vector3 middle = InputRouter::TiltFromPointer(500, 1000);
    Vector3 right = InputRouter::TiltFromPointer(1000, 1000);
    EXPECT_FLOAT_EQ(left.x, -1);
    EXPECT_FLOAT_EQ(right.x, 1);
    EXPECT_FLOAT_EQ(middle.x, 0);
    EXPECT_FLOAT_EQ(middle.z, -1) << "lying flat, face up";
    for (const Vector3& g : {left, middle, right, InputRouter::TiltFromPointer(250, 1000)}) {
        EXPECT_NEAR(g.Magnitude(), 1, 1e-5) << "gravity keeps its size";
    }
}

// ---------------------------------------------------------------- drawing helpers

TEST(PlayerKeys, EscapeRanksButtonsByWhatTheyLeave) {
    // Rank 2 closes or declines something, rank 1 exits, pauses or quits, and 0 is never a way
    // back. The last names show that a matching beginning is not enough: NotificationButton starts
    // like NoButton, and Backdrop like BackButton. The lower-case "back" still ranks 2.
    struct Case {
        const char* name;
        int rank;
    };
    const Case cases[] = {
        {"BackButton", 2}, {"NoButton", 2},         {"LaterButton", 2},
        {"CloseBtn", 2},   {"ResumeButton", 2},     {"back", 2},
        {"ExitButton", 1}, {"PauseBtn", 1},         {"QuitButton", 1},
        {"YesButton", 0},  {"PlayButton", 0},       {"NotificationButton", 0},
        {"Backdrop", 0},   {"ExitConfirmation", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerKeys::BackRank(c.name), c.rank) << c.name;
    }
}

// The scheme is matched in either case, and something must follow it. A blank or a line break
// anywhere refuses the address, even if its beginning is fine.
TEST(WebLinks, OnlyWebAddressesGoToTheBrowser) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--new-window", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebLinks::IsWebAddress(c.url), c.opens) << c.url;
    }
}

// The sizes run from very wide to upright. Coordinates start at the top left, so subtracting the
// radius from the centre gives the button's upper edge. A radius of at least 22 makes it 44 across
// or more, and a press in the middle of the window must not close the ad.
TEST(AdScreen, TheCloseButtonStaysInsideEveryWindowAndTakesAThumb) {
    const float sizes[][2] = {{1280, 720}, {960, 540}, {1024, 768}, {2560, 1080}, {405, 720}};
    for (const auto& size : sizes) {
        AdScreen::Layout l = AdScreen::LayoutFor(size[0], size[1]);
        std::string where = std::to_string(int(size[0])) + "x" + std::to_string(int(size[1]));
        EXPECT_GE(l.closeCentre.x - l.closeRadius, 0) << where;
        EXPECT_LE(l.closeCentre.x + l.closeRadius, size[0]) << where;
        EXPECT_GE(l.closeCentre.y - l.closeRadius, 0) << where;
        EXPECT_GE(l.closeRadius, 22) << where;
        EXPECT_GE(l.cardMin.x, 0) << where;
        EXPECT_LE(l.cardMax.x, size[0]) << where;
        EXPECT_LE(l.cardMax.y, size[1]) << where;
        EXPECT_TRUE(AdScreen::HitsClose(l, l.closeCentre.x, l.closeCentre.y)) << where;
        EXPECT_FALSE(AdScreen::HitsClose(l, size[0] * 0.5f, size[1] * 0.5f)) << where;
        // The card stays clear of the close button.
        EXPECT_GT(l.cardMin.y, l.closeCentre.y + l.closeRadius * 0.5f) << where;
    }
}

TEST(Matrices, PosesAndViewsAgreeWithTheWorldsAxes) {
    Vector3 position{3, 2, -5};
    Quaternion rotation = Quaternion::Euler(10, 40, 0);
    Vector3 scale{2, 1, 0.5f};
    glm::mat4 pose = PoseMatrix(position, rotation, scale);
    // The point (1, 1, 1) is scaled first to (2, 1, 0.5), then rotated and last moved. Another
    // order would give a different point, because the scale is uneven and the rotation is not
    // about a main axis.
    Vector3 p = TransformPoint(pose, {1, 1, 1});
    Vector3 expected = position + rotation * Vector3(2, 1, 0.5f);
    EXPECT_NEAR(p.x, expected.x, 1e-4);
    EXPECT_NEAR(p.y, expected.y, 1e-4);
    EXPECT_NEAR(p.z, expected.z, 1e-4);

    // A viewer sees what lies along its forward axis down OpenGL's -Z, its right at +X.
    glm::mat4 view = EyeMatrix(position, rotation);
    Vector3 ahead = TransformPoint(view, position + rotation * Vector3(0, 0, 10));
    Vector3 right = TransformPoint(view, position + rotation * Vector3(4, 0, 0));
    Vector3 up = TransformPoint(view, position + rotation * Vector3(0, 3, 0));
    EXPECT_NEAR(ahead.z, -10, 1e-4);
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(right.x, 4, 1e-4);
    EXPECT_NEAR(up.y, 3, 1e-4);

    // Normals of a squashed object stay perpendicular to its surface: the face x + y = 0.
    glm::mat4 squash = PoseMatrix({}, Quaternion::identity(), {1, 0.25f, 1});
    // Squashing y to a quarter turns the face's direction (1, -1, 0) into (1, -0.25, 0). Its
    // normal must become proportional to (1, 4, 0), since 1 - 4 * 0.25 = 0. The pose matrix itself
    // would give (1, 0.25, 0) and a product of 0.9375.
    glm::vec3 n = NormalMatrix(squash) * glm::vec3(1, 1, 0);
    // The squash has no translation, so transforming a direction as a point gives the right result
    // here.
    Vector3 surface = TransformPoint(squash, {1, -1, 0}); // a direction along that face
    EXPECT_NEAR(n.x * surface.x + n.y * surface.y + n.z * surface.z, 0, 1e-4);
}

// ---------------------------------------------------------------- shadow casters

TEST(ShadowReach, OutlineIsTheConvexHullCounterClockwise) {
    // A square with points inside it and on its edges: only the four corners remain.
    std::vector<glm::vec2> hull = ConvexOutline(
        {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {1, 1}, {0, 2}, {0, 1}, {0.5f, 1.5f}, {2, 1}});
    ASSERT_EQ(hull.size(), 4u);
    // The sum over the edges is twice the signed area: 8 for the 2 by 2 square when the corners
    // run counter-clockwise, -8 when they run clockwise.
    float twiceArea = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const glm::vec2 &a = hull[i], &b = hull[(i + 1) % hull.size()];
        twiceArea += a.x * b.y - a.y * b.x;
        EXPECT_TRUE((a.x == 0 || a.x == 2) && (a.y == 0 || a.y == 2));
    }
    EXPECT_FLOAT_EQ(twiceArea, 8) << "counter-clockwise, the square's area";
}

// A camera at the origin 2 m up looking along +Z, and a sun 60 degrees up whose light travels
// along `azimuth` (degrees about the vertical, 0 = along +Z, so it shines from behind the camera).
struct ReachScene {
    glm::mat4 view;
    glm::mat4 light;
    // Both matrices are a projection times an eye matrix. The light's eye stands 120 back from a
    // centre 60 ahead of the camera, which puts that centre in the middle of its 240 deep range.
    explicit ReachScene(float azimuth) {
        view = glm::perspective(glm::radians(60.0f), 16.0f / 9, 0.3f, 1000.0f) *
               EyeMatrix({0, 2, 0}, Quaternion::identity());
        Quaternion sun = Quaternion::Euler(60, azimuth, 0);
        Vector3 centre{0, 0, 60}, forward = sun * Vector3::forward();
        light = glm::ortho(-60.0f, 60.0f, -60.0f, 60.0f, 0.1f, 240.0f) *
                EyeMatrix(centre - forward * 120, sun);
    }
};

TEST(ShadowReach, KeepsTheCastersWhoseShadowFallsInView) {
    struct Case {
        const char* what;
        float azimuth;
        Bounds box;
        bool reaches;
    };
    // A box is a centre and half sizes, so the tower is 40 high. Under a 60 degree sun its shadow
    // is 40 / tan 60, about 23 long, and from z = -3 it reaches about z = 20, ahead of the camera.
    // The crate behind is 1 high and throws about 0.6, which stays behind. The wall's 20 throw
    // about 11.5, from x = 44 to 32.5, inside the view's half width of about 41 at z = 40.
    const Case cases[] = {
        {"a crate ahead", 0, {{0, 0.5f, 20}, {0.5f, 0.5f, 0.5f}}, true},
        {"a crate just behind the camera, the sun behind it too",
         0,
         {{0, 0.5f, -4}, {0.5f, 0.5f, 0.5f}},
         false},
        {"a crate beside the camera, out of the view's wedge",
         0,
         {{30, 0.5f, 3}, {0.5f, 0.5f, 0.5f}},
         false},
        {"a tower behind the camera throws its shadow forward into the view",
         0,
         {{0, 20, -6}, {3, 20, 3}},
         true},
        {"the same tower with the sun ahead throws its shadow away",
         180,
         {{0, 20, -6}, {3, 20, 3}},
         false},
        {"a wall beside the view with the sun across casts into it",
         -90,
         {{45, 10, 30}, {1, 10, 10}},
         true},
    };
    for (const Case& c : cases) {
        ReachScene scene(c.azimuth);
        ShadowReach reach;
        // Fit must come before Reaches, which tests a box against the outline Fit has built from
        // the light and the views.
        reach.Fit(scene.light, {scene.view});
        EXPECT_EQ(reach.Reaches(c.box), c.reaches) << c.what;
    }
}

TEST(ShadowReach, KeepsEveryCasterWhenTheOutlineHasNoArea) {
    ShadowReach reach;
    // With no views there is nothing to build an outline from. Keeping every caster then costs
    // drawing time, while dropping them would lose shadows.
    reach.Fit(glm::mat4(1), {});
    EXPECT_TRUE(reach.Reaches({{500, 0, 500}, {1, 1, 1}}));
}

TEST(FontLibrary, PicksTheNearestBakedSizeAndFallsBackWithoutTheFonts) {
    // Choosing a size does not touch the fonts, so null pointers are enough here. Sizes are in
    // ascending order.
    std::vector<FontLibrary::Baked> ladder = {{14, nullptr}, {26, nullptr}, {48, nullptr}};
    EXPECT_EQ(FontLibrary::Nearest(ladder, 10)->size, 14);
    EXPECT_EQ(FontLibrary::Nearest(ladder, 24)->size, 26) << "scaled down, never up";
    // A strict choice of the next larger size would take 48 for 26.3 and shrink it by almost half;
    // the half pixel of tolerance keeps 26.
    EXPECT_EQ(FontLibrary::Nearest(ladder, 26.3f)->size, 26) << "within half a pixel";
    EXPECT_EQ(FontLibrary::Nearest(ladder, 96)->size, 48) << "beyond the ladder: the largest";
    EXPECT_EQ(FontLibrary::Nearest({}, 12), nullptr);

    LogRecorder log;
    ImFontAtlas atlas;
    FontLibrary missing;
    // A missing folder must not fail the load: it leaves a warning that names the folder and a
    // font that Pick can still return.
    missing.Load(atlas, "/nonexistent/fonts");
    EXPECT_TRUE(missing.UsingFallback());
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "DejaVu fonts were not found in /nonexistent/fonts"));
    EXPECT_NE(missing.Pick(40, true), nullptr) << "the built-in font stands in for bold";
}

} // namespace
} // namespace cd
