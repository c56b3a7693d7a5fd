#include "platform/desktop/DesktopApp.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/desktop/AdScreen.h"
#include "platform/desktop/DeviceNames.h"
#include "platform/desktop/GlHeaders.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MixerAudioBackend.h"
#include "platform/desktop/PlayerKeys.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiPainter.h"
#include "platform/desktop/WebLinks.h"
#include "platform/driving/DrivingCamera.h"
#include "platform/input/Input.h"
#include "platform/input/KeyBindings.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/share/NativeShare.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Selectable.h"

namespace cd {
namespace {

DesktopApp* activeApp = nullptr;

double NowSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double MsSince(double start) {
    return (NowSeconds() - start) * 1000.0;
}

void StyleOverlay() {
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowRounding = 8;
    style.FrameRounding = 4;
    style.GrabRounding = 4;
    style.WindowBorderSize = 0;
    style.Colors[ImGuiCol_WindowBg].w = 0.92f;
}

} // namespace

int RunDesktop(DesktopGame& game, const DesktopOptions& options) {
    DesktopApp app(game, options);
    std::string error;
    if (!app.Open(error)) {
        std::fprintf(stderr, "citydrive: %s\n", error.c_str());
        return 2;
    }
    return options.script ? app.RunScenario(*options.script) : app.RunGame();
}

DesktopApp* DesktopApp::Active() {
    return activeApp;
}

DesktopApp::DesktopApp(DesktopGame& game, const DesktopOptions& options)
    : game_(game), options_(options), scripted_(options.script.has_value()),
      pacer_(options.fpsCap) {}

DesktopApp::~DesktopApp() {
    if (activeApp == this) {
        activeApp = nullptr;
    }
    // The game's objects hold sounds and textures: end the run while the devices still exist.
    game_.Shutdown();
    AudioSystem::SetBackend(nullptr);
    Application::SetUrlOpener(nullptr);
    NativeShare::SetShareSheet(nullptr);
    if (imgui_) {
        fontTexture_.Destroy();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    input_.reset();
    painter_.reset();
    renderer_.reset();
    textures_.reset();
    meshes_.reset();
    window_.Close();
    SDL_Quit();
}

bool DesktopApp::Open(std::string& error) {
    WindowSettings settings{options_.width, options_.height, options_.fullscreen, options_.vsync};
    if (!window_.Open(settings, error)) {
        return false;
    }
    textures_ = std::make_unique<TextureCache>();
    meshes_ = std::make_unique<MeshCache>();
    renderer_ = std::make_unique<SceneRenderer>(*meshes_, *textures_);
    if (!renderer_->Init(error)) {
        return false;
    }
    InitImGui();
    painter_ = std::make_unique<UiPainter>(fonts_, *textures_);
    input_ = std::make_unique<InputRouter>(window_);
    input_->Open();
    InstallServices();
    SyncScreen();
    activeApp = this;
    return true;
}

void DesktopApp::InitImGui() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay's layout is written into the player's working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    fonts_.Load(*io.Fonts);
    StyleOverlay();
    ImGui_ImplSDL2_InitForOpenGL(window_.handle(), window_.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    // Our one-channel copy replaces the backend's four-channel one.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    fontTexture_.Create(*io.Fonts);
    Log::Info("Fonts baked into a " + std::to_string(io.Fonts->TexWidth) + "x" +
              std::to_string(io.Fonts->TexHeight) + " atlas");
    // The atlas lives on the GPU from here; its CPU copies would only take memory.
    io.Fonts->ClearTexData();
    // Nothing re-bakes the atlas, so the faces it was baked from can go too.
    io.Fonts->ClearInputData();
    fonts_.ReleaseFaces();
    imgui_ = true;
}

void DesktopApp::InstallServices() {
    if (auto mixer = MixerAudioBackend::Open()) {
        silent_ = false;
        AudioSystem::SetBackend(std::move(mixer));
    }
    if (!scripted_) {
        // A scenario records the addresses it opens; only a player's run opens a browser.
        Application::SetUrlOpener([this](const std::string& url) {
            if (std::string notice = WebLinks::Open(url); !notice.empty()) {
                ShowNotice(notice);
            }
        });
    }
    NativeShare::SetShareSheet(
        [this](const std::string& text) { ShowNotice(WebLinks::CopyToClipboard(text)); });
}

DesktopApp::DrawFigures DesktopApp::drawFigures() const {
    const SceneRenderer::Counters& c = renderer_->counters();
    return {c.drawCalls, c.shadowCalls, c.drawn, c.culled};
}

void DesktopApp::Resize(int width, int height) {
    float ratio = window_.PixelRatio();
    SDL_SetWindowFullscreen(window_.handle(), 0);
    SDL_SetWindowSize(window_.handle(), static_cast<int>(std::lround(width / ratio)),
                      static_cast<int>(std::lround(height / ratio)));
    SyncScreen();
}

int DesktopApp::VoiceCount() const {
    auto* mixer = dynamic_cast<MixerAudioBackend*>(&AudioSystem::backend());
    return silent_ || !mixer ? -1 : static_cast<int>(mixer->VoiceCount());
}

void DesktopApp::ShowNotice(const std::string& text) {
    notice_ = text;
    noticeLeft_ = kNoticeSeconds;
    Log::Info("Notice: " + text);
}

void DesktopApp::DrawNotice(int width, int height) {
    if (notice().empty()) {
        return;
    }
    // A dark pill near the bottom of the window, over everything else.
    float ratio = window_.PixelRatio();
    float fontSize = std::clamp(static_cast<float>(std::min(width, height)) * 0.035f, 16.0f, 40.0f);
    ImFont* font = fonts_.Pick(fontSize, true);
    if (!font) {
        font = ImGui::GetFont();
    }
    ImVec2 size = font->CalcTextSizeA(fontSize, 1e9f, 0, notice_.c_str());
    float padX = fontSize, padY = fontSize * 0.5f;
    float centreX = width * 0.5f, bottom = height * 0.86f;
    ImVec2 min(centreX - size.x * 0.5f - padX, bottom - size.y - 2 * padY);
    ImVec2 max(centreX + size.x * 0.5f + padX, bottom);
    auto scaled = [ratio](ImVec2 v) { return ImVec2(v.x / ratio, v.y / ratio); };
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    list.AddRectFilled(scaled(min), scaled(max), IM_COL32(245, 246, 250, 240), (max.y - min.y) / 2);
    list.AddText(font, fontSize / ratio, scaled(ImVec2(min.x + padX, min.y + padY)),
                 IM_COL32(20, 24, 32, 255), notice_.c_str());
}

const std::string& DesktopApp::notice() const {
    static const std::string none;
    return noticeLeft_ > 0 ? notice_ : none;
}

int DesktopApp::RunGame() {
    if (!game_.Boot()) {
        return 1;
    }
    while (!quit_) {
        PlayFrame(pacer_.BeginFrame());
        if (Application::quitRequested() || !game_.Running()) {
            break;
        }
        pacer_.WaitForCap();
    }
    return 0;
}

int DesktopApp::RunScenario(const std::filesystem::path& script) {
    // The runner steps the game by its own fixed delta; each step is also shown.
    return game_.RunScript(script, [this](double delta) {
        PlayFrame(delta);
        if (quit_) {
            // Closing the window ends the scenario: the remaining lines fail as not running.
            game_.Shutdown();
        }
    });
}

void DesktopApp::PlayFrame(double delta) {
    stats_.frame.Add(static_cast<float>(delta * 1000));
    // Frame time, not the game's: a notice goes away while the game is paused too.
    noticeLeft_ -= delta;
    PumpEvents();
    if (quit_ || !game_.Running()) {
        return;
    }
    input_->Update();
    WatchRuntime();
    SyncScreen();
    SuspendForAd();
    double start = NowSeconds();
    frameStartSeconds_ = lastFixedStepSeconds_ = 0;
    game_.Frame(delta);
    double updateMs = MsSince(start);
    if (frameStartSeconds_ == 0) {
        // The timing hooks did not run: a restart made a new Runtime (perhaps at the old one's
        // address). They are added to it on the next frame.
        watched_ = nullptr;
    }
    stats_.update.Add(static_cast<float>(updateMs));
    stats_.physics.Add(lastFixedStepSeconds_ > frameStartSeconds_ && frameStartSeconds_ > 0
                           ? static_cast<float>((lastFixedStepSeconds_ - frameStartSeconds_) * 1000)
                           : 0.0f);
    if (!game_.Running() || (minimised_ && !scripted_)) {
        return;
    }
    double drawStart = NowSeconds();
    DrawFrame();
    SaveRequestedScreenshot();
    window_.Present();
    double drawMs = MsSince(drawStart);
    stats_.draw.Add(static_cast<float>(drawMs));
    frameLog_.Write(delta * 1000, updateMs, drawMs, game_.runtime().clock().time,
                    game_.runtime().ActiveSceneName());
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        Log::Info("First frame shown " + std::to_string(std::lround(FrameLog::SinceLaunchMs())) +
                  " ms after launch");
    }
}

void DesktopApp::SuspendForAd() {
    bool showing = AdScreen::Showing();
    if (showing == suspendedForAd_) {
        return;
    }
    suspendedForAd_ = showing;
    // Behind a full-screen advertisement the game stands still and is silent, as a phone's
    // game is while the advertisement covers it. Its frames still run, in real time, for the
    // advertisement's own countdown and events; game time waits. A time scale the game set
    // meanwhile (none can: the advertisement takes every key and click) would stand.
    if (showing) {
        timeScaleBeforeAd_ = Time::timeScale();
        Time::set_timeScale(0);
    } else if (Time::timeScale() == 0) {
        Time::set_timeScale(timeScaleBeforeAd_);
    }
    if (auto* mixer = dynamic_cast<MixerAudioBackend*>(&AudioSystem::backend())) {
        mixer->Suspend(showing);
    }
    Log::Info(showing ? "The game waits behind the advertisement"
                      : "The game goes on after the advertisement");
}

bool DesktopApp::suspendedForAd() const {
    auto* mixer = dynamic_cast<MixerAudioBackend*>(&AudioSystem::backend());
    return suspendedForAd_ && (!mixer || mixer->suspended());
}

void DesktopApp::WatchRuntime() {
    // Each boot makes a new Runtime; the timing hooks go with the old one.
    Runtime* runtime = &game_.runtime();
    if (runtime == watched_) {
        return;
    }
    watched_ = runtime;
    runtime->AddHook(FramePhase::FrameStart, [this] { frameStartSeconds_ = NowSeconds(); });
    runtime->AddHook(FramePhase::FixedStep, [this] { lastFixedStepSeconds_ = NowSeconds(); });
}

void DesktopApp::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
}

void DesktopApp::HandleEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        HandleWindowEvent(event);
        return;
    }
    bool fromScript = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                      event.key.windowID == kScriptKeyWindow;
    bool devicesCount = !scripted_ || fromScript || devicesInScript_;
    if (devicesCount && HandleAdEvent(event)) {
        // A full-screen advertisement is modal: nothing reaches the game behind it.
        return;
    }
    if (HandleBackendKey(event) || !devicesCount) {
        // A scenario plays the game through its own commands; stray devices stay out of it.
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    bool overlay = overlay_.visible();
    if (!(overlay && io.WantCaptureKeyboard) && HandleFocusKey(event)) {
        return;
    }
    input_->Handle(event, overlay && io.WantCaptureMouse, overlay && io.WantCaptureKeyboard);
}

void DesktopApp::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        SyncScreen();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        NotifyPaused(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        NotifyPaused(false);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        input_->ReleaseAll();
        NotifyPaused(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        NotifyPaused(false);
        break;
    default:
        break;
    }
}

void DesktopApp::NotifyPaused(bool paused) {
    // Scenarios must not depend on where a window manager puts the focus.
    if (scripted_ || paused == paused_) {
        return;
    }
    paused_ = paused;
    Application::NotifyPaused(paused);
}

bool DesktopApp::HandleBackendKey(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        // A gamepad's B (or Start) is the back key and its Y the camera key, as on the keyboard;
        // the buttons still reach the game as well.
        std::string what;
        uint8_t button = event.cbutton.button;
        if (button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_START) {
            bool pressed = PlayerKeys::PressBack(what);
            Log::Info(std::string(pressed ? "Back pressed " : "Back: ") + what);
        } else if (button == SDL_CONTROLLER_BUTTON_Y && PlayerKeys::CycleCamera(what)) {
            Log::Info("Camera mode " + what);
        }
        return false;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return false;
    }
    SDL_Keycode key = event.key.keysym.sym;
    bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    bool press = event.type == SDL_KEYDOWN && !event.key.repeat;
    // The camera key is the player's choice and also reaches the game (a settings screen
    // waiting for a key to bind sees it).
    if (press && DeviceNames::Key(key) == KeyBindings::KeyFor(KeyAction::Camera)) {
        std::string what;
        if (PlayerKeys::CycleCamera(what)) {
            Log::Info("Camera mode " + what);
        }
    }
    bool backendKey = key == SDLK_F1 || key == SDLK_F12 || key == SDLK_ESCAPE ||
                      (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
    if (!backendKey) {
        return false;
    }
    if (press) {
        std::string what;
        if (key == SDLK_F1) {
            overlay_.Toggle();
        } else if (key == SDLK_F12) {
            screenshotRequested_ = true;
        } else if (key == SDLK_ESCAPE) {
            bool pressed = PlayerKeys::PressBack(what);
            Log::Info(std::string(pressed ? "Esc pressed " : "Esc: ") + what);
        } else {
            window_.ToggleFullscreen();
            SyncScreen();
        }
    }
    return true;
}

bool DesktopApp::HandleAdEvent(const SDL_Event& event) {
    float ratio = window_.PixelRatio();
    float x = 0, y = 0;
    if (event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEBUTTONDOWN) {
        x = static_cast<float>(event.button.x) * ratio;
        y = static_cast<float>(event.button.y) * ratio;
    }
    return AdScreen::Handle(event, static_cast<float>(window_.PixelWidth()),
                            static_cast<float>(window_.PixelHeight()), x, y);
}

bool DesktopApp::HandleFocusKey(const SDL_Event& event) {
    bool navigation = false;
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_TAB) {
            PlayerKeys::CycleFocus((event.key.keysym.mod & KMOD_SHIFT) != 0);
            return true;
        }
        navigation = key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT ||
                     key == SDLK_RETURN || key == SDLK_KP_ENTER;
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        uint8_t b = event.cbutton.button;
        navigation = b == SDL_CONTROLLER_BUTTON_DPAD_UP || b == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
                     b == SDL_CONTROLLER_BUTTON_DPAD_LEFT ||
                     b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT || b == SDL_CONTROLLER_BUTTON_A;
    }
    // While the car is driven the arrows steer; the HUD's buttons take no focus until the
    // game stands still (the pause menu).
    DrivingCamera* camera = DrivingCamera::Current();
    bool driving = camera && camera->isActiveAndEnabled() && game_.runtime().clock().timeScale > 0;
    return navigation && !driving && !Selectable::AllUsable().empty() && !PlayerKeys::EnsureFocus();
}

namespace {

// "Alt+Return" is Return with Alt held; the modifiers are Alt, Shift and Ctrl.
SDL_Keycode ParseKey(const std::string& keyName, Uint16& mods) {
    std::string rest = keyName;
    mods = KMOD_NONE;
    for (auto [prefix, mod] : {std::pair{"Alt+", KMOD_LALT}, std::pair{"Shift+", KMOD_LSHIFT},
                               std::pair{"Ctrl+", KMOD_LCTRL}}) {
        if (rest.rfind(prefix, 0) == 0) {
            rest = rest.substr(std::string(prefix).size());
            mods = static_cast<Uint16>(mods | mod);
        }
    }
    return SDL_GetKeyFromName(rest.c_str());
}

} // namespace

bool DesktopApp::KnowsKey(const std::string& keyName) {
    Uint16 mods = 0;
    return ParseKey(keyName, mods) != SDLK_UNKNOWN;
}

void DesktopApp::PushKey(const std::string& keyName) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = ParseKey(keyName, event.key.keysym.mod);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.windowID = kScriptKeyWindow;
    event.key.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void DesktopApp::SyncScreen() {
    window_.Refresh();
    Screen::SetResolution(window_.PixelWidth(), window_.PixelHeight());
    Screen::SetDpi(window_.Dpi());
}

void DesktopApp::DrawFrame() {
    int width = window_.PixelWidth(), height = window_.PixelHeight();
    // A full-screen advertisement covers the whole window: the world and the widgets behind
    // it are not drawn while the game waits for it.
    bool covered = AdScreen::Showing();
    if (covered) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        renderer_->Render(width, height);
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The window's real size, not SDL's idea of it (they differ after a full-screen switch
    // that no window manager carried out).
    float ratio = window_.PixelRatio();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width) / ratio, static_cast<float>(height) / ratio);
    io.DisplayFramebufferScale = ImVec2(ratio, ratio);
    ImGui::NewFrame();
    ImDrawList& widgets = *ImGui::GetBackgroundDrawList();
    int firstVertex = widgets.VtxBuffer.Size;
    if (!covered) {
        painter_->Paint(widgets, width, height);
    }
    // The painter works in drawable pixels; ImGui lays out in window units on dense screens.
    if (ratio != 1.0f) {
        for (int i = firstVertex; i < widgets.VtxBuffer.Size; ++i) {
            widgets.VtxBuffer[i].pos.x /= ratio;
            widgets.VtxBuffer[i].pos.y /= ratio;
        }
    }
    adScreen_.Paint(widgets, static_cast<float>(width), static_cast<float>(height), ratio);
    const SceneRenderer::Counters& counters = renderer_->counters();
    DevOverlay::Extras extras{
        counters.drawn, counters.culled, counters.drawCalls, counters.shadowCalls, 0, silent_};
    if (auto* mixer = dynamic_cast<MixerAudioBackend*>(&AudioSystem::backend())) {
        extras.voices = mixer->VoiceCount();
    }
    overlay_.Draw(game_.runtime(), stats_, extras);
    DrawNotice(width, height);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (game_.runtime().clock().frameCount % 120 == 0) {
        textures_->Sweep();
        meshes_->Sweep();
    }
}

void DesktopApp::SaveRequestedScreenshot() {
    if (!screenshotRequested_) {
        return;
    }
    screenshotRequested_ = false;
    std::filesystem::path file = Screenshot::NewFileIn(game_.DataDir() / "screenshots");
    std::string error;
    Screenshot shot = Screenshot::Capture(window_.PixelWidth(), window_.PixelHeight());
    if (shot.SavePng(file, error)) {
        Log::Info("Screenshot saved to " + file.string());
    } else {
        Log::Warning("Screenshot not saved: " + error);
    }
}

bool DesktopApp::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!game_.Running()) {
        error = "the game is not running";
        return false;
    }
    DrawFrame();
    Screenshot shot = Screenshot::Capture(window_.PixelWidth(), window_.PixelHeight());
    window_.Present();
    if (!shot.SavePng(file, error)) {
        return false;
    }
    Log::Info("Screenshot saved to " + file.string());
    return true;
}

} // namespace cd
