#ifdef CD_HAVE_DESKTOP

#include "app/DesktopLaunch.h"

#include "app/ScenarioRunner.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Screen.h"

namespace cd {
namespace {

// The game as the desktop backend sees it.
class WindowedGame : public DesktopGame {
public:
    explicit WindowedGame(Game& game) : game_(game) {}

    bool Boot() override { return game_.Boot(); }
    void Shutdown() override { game_.Shutdown(); }
    void Frame(double realDelta) override { game_.Frame(realDelta); }
    bool Running() const override { return game_.Running(); }
    Runtime& runtime() override { return game_.runtime(); }
    std::filesystem::path DataDir() const override { return game_.DataDir(); }
    int RunScript(const std::filesystem::path& script, std::function<void(double)> step) override {
        ScenarioRunner runner(game_, std::move(step));
        return runner.RunFile(script);
    }

private:
    Game& game_;
};

// Scenario scripts save their pictures where the test asks: `screenshot FILE`, relative to the
// working folder. Headless the command passes without writing; in a window it writes the PNG.
std::string ScreenshotCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    if (auto usage = scenario::NeedArgs(line, 1, "screenshot FILE"); !usage.empty()) {
        return usage;
    }
    DesktopApp* app = DesktopApp::Active();
    if (!app) {
        return "";
    }
    std::string error;
    return app->SaveScreenshot(line.args[0], error) ? "" : error;
}

// `window-key NAME`: a key press through the window's event queue (SDL's key names: Escape, C,
// F1). Headless there is no window: the command passes without doing anything.
std::string WindowKeyCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    if (auto usage = scenario::NeedArgs(line, 1, "window-key NAME"); !usage.empty()) {
        return usage;
    }
    if (!DesktopApp::KnowsKey(line.args[0])) {
        return "window-key: no key named " + line.args[0];
    }
    if (DesktopApp::Active()) {
        DesktopApp::PushKey(line.args[0]);
    }
    return "";
}

// `expect-notice "TEXT"`: the window shows that notice now. Headless there is none to check.
std::string ExpectNoticeCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    if (auto usage = scenario::NeedArgs(line, 1, "expect-notice \"TEXT\""); !usage.empty()) {
        return usage;
    }
    DesktopApp* app = DesktopApp::Active();
    if (!app || app->notice() == line.args[0]) {
        return "";
    }
    return "the notice shown is \"" + app->notice() + "\"";
}

// `expect-draw-calls MAX`: the last frame's 3D drawing took at most MAX draw calls (its
// figures go to the log). Headless nothing is drawn and the command passes.
std::string ExpectDrawCallsCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    int most = 0;
    if (line.args.size() != 1 || !scenario::ParseInt(line.args[0], most)) {
        return "usage: expect-draw-calls MAX";
    }
    DesktopApp* app = DesktopApp::Active();
    if (!app) {
        return "";
    }
    DesktopApp::DrawFigures f = app->drawFigures();
    std::string figures = std::to_string(f.drawCalls) + " draw calls (" +
                          std::to_string(f.shadowCalls) + " for the shadow) for " +
                          std::to_string(f.drawn) + " meshes drawn, " + std::to_string(f.culled) +
                          " culled";
    Log::Info("Frame drawn in " + figures);
    return f.drawCalls <= most ? "" : figures;
}

// `expect-voices MIN [MAX]`: how many sounds the window's mixer plays now. Headless, or without
// a sound device, there is no mixer and the command passes.
std::string ExpectVoicesCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    int least = 0, most = 1 << 30;
    if (line.args.empty() || line.args.size() > 2 || !scenario::ParseInt(line.args[0], least) ||
        (line.args.size() == 2 && !scenario::ParseInt(line.args[1], most))) {
        return "usage: expect-voices MIN [MAX]";
    }
    DesktopApp* app = DesktopApp::Active();
    int voices = app ? app->VoiceCount() : -1;
    if (voices < 0 || (voices >= least && voices <= most)) {
        return "";
    }
    return "the mixer plays " + std::to_string(voices) + " sounds";
}

// `screen-size W H` in a window: the window takes that size, as a player resizing it would.
std::string WindowSizeCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    int w = 0, h = 0;
    if (line.args.size() != 2 || !scenario::ParseInt(line.args[0], w) ||
        !scenario::ParseInt(line.args[1], h) || w < 64 || h < 64) {
        return "usage: screen-size W H (each at least 64)";
    }
    if (DesktopApp* app = DesktopApp::Active()) {
        app->Resize(w, h);
    }
    return "";
}

// `devices on|off`: whether the player's real keyboard and mouse (X events from outside, as
// xdotool sends them) reach the game during the scenario. Headless there are none.
std::string DevicesCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    bool on = false;
    if (line.args.size() != 1 || !scenario::ParseBool(line.args[0], on)) {
        return "usage: devices on|off";
    }
    if (DesktopApp* app = DesktopApp::Active()) {
        app->LetDevicesIn(on);
    }
    return "";
}

// `wait-log "SUBSTRING" SECONDS`: plays frames until a log line contains SUBSTRING; fails after
// SECONDS of game time. For scripts that wait on something outside (a real key press).
std::string WaitLogCommand(ScenarioRunner& r, const ScenarioRunner::Line& line) {
    double seconds = 0;
    if (line.args.size() != 2 || !scenario::ParseDouble(line.args[1], seconds)) {
        return "usage: wait-log \"SUBSTRING\" SECONDS";
    }
    const std::string& wanted = line.args[0];
    if (r.StepUntil([&] { return r.log().Contains(wanted); }, seconds)) {
        return "";
    }
    return "no log line with \"" + wanted + "\" within " + line.args[1] + " s";
}

// `expect-ad-suspended true|false`: whether a full-screen advertisement holds the game (time
// stopped, sound held). Headless there is no advertisement screen and the command passes.
std::string ExpectAdSuspendedCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    bool wanted = false;
    if (line.args.size() != 1 || !scenario::ParseBool(line.args[0], wanted)) {
        return "usage: expect-ad-suspended true|false";
    }
    DesktopApp* app = DesktopApp::Active();
    if (!app || app->suspendedForAd() == wanted) {
        return "";
    }
    return std::string("the game is ") + (app->suspendedForAd() ? "" : "not ") +
           "held by an advertisement";
}

// `note "TEXT"`: logs "Note: TEXT", for a test driving the game from outside to wait on.
std::string NoteCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    if (auto usage = scenario::NeedArgs(line, 1, "note \"TEXT\""); !usage.empty()) {
        return usage;
    }
    Log::Info("Note: " + line.args[0]);
    return "";
}

// `wait-key NAME SECONDS`: plays frames until the key (Input's name: "w", "left shift") is
// held; fails after SECONDS of game time.
std::string WaitKeyCommand(ScenarioRunner& r, const ScenarioRunner::Line& line) {
    double seconds = 0;
    if (line.args.size() != 2 || !scenario::ParseDouble(line.args[1], seconds)) {
        return "usage: wait-key NAME SECONDS";
    }
    if (r.StepUntil([&] { return Input::GetKey(line.args[0]); }, seconds)) {
        return "";
    }
    return "the key " + line.args[0] + " was not held within " + line.args[1] + " s";
}

// `wait-tilt MIN MAX SECONDS`: plays frames until the device's sideways tilt (gravity's x, in
// g: -1 leaning fully left, 1 fully right) lies from MIN to MAX; fails after SECONDS.
std::string WaitTiltCommand(ScenarioRunner& r, const ScenarioRunner::Line& line) {
    double lo = 0, hi = 0, seconds = 0;
    if (line.args.size() != 3 || !scenario::ParseDouble(line.args[0], lo) ||
        !scenario::ParseDouble(line.args[1], hi) || !scenario::ParseDouble(line.args[2], seconds)) {
        return "usage: wait-tilt MIN MAX SECONDS";
    }
    auto inRange = [&] {
        double x = Input::acceleration().x;
        return x >= lo && x <= hi;
    };
    if (r.StepUntil(inRange, seconds)) {
        return "";
    }
    return "the tilt is " + std::to_string(Input::acceleration().x) + ", not from " + line.args[0] +
           " to " + line.args[1];
}

// `expect-screen W H`: the size the widgets lay out in, which in a window is the window's real
// size in drawable pixels.
std::string ExpectScreenCommand(ScenarioRunner&, const ScenarioRunner::Line& line) {
    int w = 0, h = 0;
    if (line.args.size() != 2 || !scenario::ParseInt(line.args[0], w) ||
        !scenario::ParseInt(line.args[1], h)) {
        return "usage: expect-screen W H";
    }
    if (Screen::width() == w && Screen::height() == h) {
        return "";
    }
    return "the screen is " + std::to_string(Screen::width()) + "x" +
           std::to_string(Screen::height());
}

} // namespace

int RunInWindow(Game& game, const LaunchOptions& options) {
    ScenarioRunner::Register("screenshot", ScreenshotCommand);
    ScenarioRunner::Register("window-key", WindowKeyCommand);
    ScenarioRunner::Register("expect-notice", ExpectNoticeCommand);
    ScenarioRunner::Register("expect-draw-calls", ExpectDrawCallsCommand);
    ScenarioRunner::Register("expect-voices", ExpectVoicesCommand);
    ScenarioRunner::Register("screen-size", WindowSizeCommand);
    ScenarioRunner::Register("devices", DevicesCommand);
    ScenarioRunner::Register("note", NoteCommand);
    ScenarioRunner::Register("expect-screen", ExpectScreenCommand);
    ScenarioRunner::Register("wait-key", WaitKeyCommand);
    ScenarioRunner::Register("wait-tilt", WaitTiltCommand);
    ScenarioRunner::Register("wait-log", WaitLogCommand);
    ScenarioRunner::Register("expect-ad-suspended", ExpectAdSuspendedCommand);
    WindowedGame windowed(game);
    DesktopOptions desktop{options.width, options.height, options.fullscreen,
                           options.vsync, options.fpsCap, options.script};
    return RunDesktop(windowed, desktop);
}

} // namespace cd

#endif
