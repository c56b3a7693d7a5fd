#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/AdScreen.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/desktop/DevOverlay.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/FontTexture.h"
#include "platform/desktop/FrameLog.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/FrameStats.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/TextureCache.h"
#include "platform/desktop/Window.h"

union SDL_Event;

namespace cd {

class InputRouter;
class SceneRenderer;
class UiPainter;

// Plays the game in a window: boots it, runs the frame loop on the real clock (vsync, and
// --fps-cap), feeds the devices in, and draws the world, the widgets and the developer overlay
// after every game frame. Returns 0 when the player closes the window or the game quits, 2
// when there is no display or no OpenGL 3.3 (with the reason on standard error). With
// --script it plays the scenario in the window and returns the scenario's result.
int RunDesktop(DesktopGame& game, const DesktopOptions& options);

class DesktopApp {
public:
    DesktopApp(DesktopGame& game, const DesktopOptions& options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    bool Open(std::string& error);
    int RunGame();
    int RunScenario(const std::filesystem::path& script);

    // Draws the game as it stands and saves the picture; the frame is presented as well.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

    // Queues a press and release of the key SDL names so (as "Escape", "C"): the window's own
    // event path handles it on the next frame, as it does the keyboard's.
    static void PushKey(const std::string& keyName);
    static bool KnowsKey(const std::string& keyName);

    // What the last frame's 3D drawing cost: draw calls, meshes drawn and culled.
    struct DrawFigures {
        int drawCalls = 0, shadowCalls = 0, drawn = 0, culled = 0;
    };
    DrawFigures drawFigures() const;
    // Gives the window that size in drawable pixels (leaving full screen first).
    void Resize(int width, int height);
    // Sounds the mixer plays now; -1 without a sound device.
    int VoiceCount() const;

    // In a scenario, whether the player's own devices (real keys, the mouse) reach the game
    // too; by default a scenario plays through its own commands only.
    void LetDevicesIn(bool on) { devicesInScript_ = on; }
    // True while a full-screen advertisement holds the game still and its sound paused.
    bool suspendedForAd() const;

    // A short message for the player near the bottom of the window ("Link copied").
    void ShowNotice(const std::string& text);
    // The notice on screen now, or "".
    const std::string& notice() const;

    // The app running now, for the scenario's screenshot command; null outside RunDesktop.
    static DesktopApp* Active();

private:
    void PlayFrame(double delta);
    void PumpEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    bool HandleBackendKey(const SDL_Event& event);
    // Tab, and the first navigation key on a screen without focus; true when used up here.
    bool HandleFocusKey(const SDL_Event& event);
    bool HandleAdEvent(const SDL_Event& event);
    void NotifyPaused(bool paused);
    void WatchRuntime();
    void SuspendForAd();
    void SyncScreen();
    void DrawFrame();
    void SaveRequestedScreenshot();
    void InitImGui();
    void InstallServices();
    void DrawNotice(int width, int height);

    static constexpr double kNoticeSeconds = 2.5;
    // Marks the key events a scenario queues: they pass where the devices' own do not.
    static constexpr uint32_t kScriptKeyWindow = 0xffffffffu;

    DesktopGame& game_;
    DesktopOptions options_;
    bool scripted_ = false;
    // The window and its context first: the GPU objects below must go before it does.
    Window window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<MeshCache> meshes_;
    FontLibrary fonts_;
    FontTexture fontTexture_;
    AdScreen adScreen_{fonts_};
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<InputRouter> input_;
    DevOverlay overlay_;
    FrameStats stats_;
    FrameLog frameLog_;
    FramePacer pacer_;
    bool imgui_ = false;
    bool silent_ = true;
    bool quit_ = false;
    bool paused_ = false;
    bool minimised_ = false;
    bool screenshotRequested_ = false;
    bool devicesInScript_ = false;
    bool suspendedForAd_ = false;
    float timeScaleBeforeAd_ = 1;
    const Runtime* watched_ = nullptr;
    double frameStartSeconds_ = 0;
    double lastFixedStepSeconds_ = 0;
    bool firstFrameShown_ = false;
    std::string notice_;
    double noticeLeft_ = 0; // seconds
};

} // namespace cd
