/*
 * Gives a script its own local web server, a settable UTC clock, and checks on requests, headers
 * and files in the data folder. A line filter runs before each command: it makes sure the server
 * exists and puts the server's base address in place of "$WEB". The handlers rely on that order
 * and use the server without a null test. A script sets its routes first, lets the game make its
 * requests, waits for them with "web wait", and then checks what the server saw. The clock works
 * separately, moved on by a callback at the start of each frame.
 */
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ScenarioRunner.h"
#include "platform/app/Application.h"
#include "platform/app/RuntimeWatch.h"
#include "platform/runtime/Runtime.h"
#include "platform/web/Files.h"
#include "platform/web/LocalWebServer.h"
#include "platform/web/Picture.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebRules.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;
using Route = LocalWebServer::Route;
using Behaviour = LocalWebServer::Behaviour;

// The script's own web server. It starts with the first line of a script, and from then on the
// game reaches nothing else: no scenario ever touches an outside address.
std::unique_ptr<LocalWebServer>& Server() {
    // Built on first use and shared by the filter and the handlers. The pointer stays empty until
    // StartServer fills it.
    static std::unique_ptr<LocalWebServer> server;
    return server;
}

// The UTC clock a script set, advancing with the game's real time.
struct ScriptClock {
    bool set = false;
    std::time_t base = 0;
    double elapsed = 0;
};
ScriptClock scriptClock;

RuntimeWatch clockWatch(FramePhase::FrameStart, [] {
    // Until a script runs "clock" this leaves the time override alone. Fractions gather in elapsed
    // and are cut only when added to base, so short frames are not lost: after 1.75 seconds the
    // clock shows base + 1, and the remaining 0.75 still counts towards the next second.
    if (scriptClock.set) {
        scriptClock.elapsed += Runtime::Current().clock().unscaledDeltaTime;
        Time::SetUtcOverride(scriptClock.base + static_cast<std::time_t>(scriptClock.elapsed));
    }
});

void StartServer() {
    // The filter calls this for each line, so a server that already runs must be kept, along with
    // its routes and request counts.
    if (Server()) {
        return;
    }
    Server() = std::make_unique<LocalWebServer>();
    WebRules::RestrictTo(Server()->base());
    // Frames run far ahead of the wall clock headless; a frame with transfers in flight gives
    // the local server a moment, so answers arrive within a steady number of frames.
    Web::SetPollWait(0.002);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not expanded again and the loop ends. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

struct Filter {
    Filter() {
        ScenarioRunner::AddLineFilter([](ScenarioRunner&, Line& line) {
            // The server has to start before the loop below, which needs its base address. Only
            // the arguments are rewritten; the line's command and its full text stay as they were.
            StartServer();
            clockWatch.CheckNewRuntime();
            for (std::string& arg : line.args) {
                ReplaceAll(arg, "$WEB", Server()->base());
            }
        });
    }
} filter;

// The extension is compared exactly as spelled, so ".PNG" is served as application/octet-stream,
// like any extension not listed here.
std::string ContentTypeOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json") {
        return "application/json";
    }
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return "image/jpeg";
    }
    return "application/octet-stream";
}

std::string ServeCommand(ScenarioRunner& runner, const Line& l) {
    const char* usage =
        "web serve PATH FILE | text PATH \"TEXT\" | status PATH CODE | stall PATH | drip PATH "
        "BYTES_PER_SECOND | endless PATH | redirect PATH TO | reset PATH | off | wait";
    if (l.args.empty()) {
        return std::string("usage: ") + usage;
    }
    const std::string& what = l.args[0];
    auto need = [&](size_t n) { return l.args.size() == n; };
    LocalWebServer& server = *Server();
    // "off" and "wait" take no path, so they are handled before the test for a second argument.
    // With an extra word, as in "web off x", they match no branch further down either and end in
    // the usage message.
    if (what == "off" && need(1)) {
        server.Refuse();
        return "";
    }
    if (what == "wait" && need(1)) {
        double start = Runtime::Current().RealTime();
        // A downloaded picture the game decodes itself on the picture thread is part of the
        // exchange too: its callback is what shows the result.
        while (Web::InFlight() > 0 || Picture::Pending() > 0) {
            // The limit is tested before each frame and measured on the runtime's real time. With
            // nothing pending the loop is skipped and no frame is stepped.
            if (Runtime::Current().RealTime() - start > 30) {
                return std::to_string(Web::InFlight()) + " requests and " +
                       std::to_string(Picture::Pending()) + " pictures still pending after 30 s";
            }
            runner.StepFrames(1);
        }
        return "";
    }
    if (l.args.size() < 2) {
        return std::string("usage: ") + usage;
    }
    const std::string& path = l.args[1];
    int number = 0;
    if (what == "serve" && need(3)) {
        // FILE is taken relative to the script's own folder, so a script and its data can move
        // together; an absolute path replaces that folder. The contents are read now, so later
        // changes to the file do not show until it is served again.
        auto file = std::filesystem::path(runner.ScriptLabel()).parent_path() / l.args[2];
        auto bytes = Files::ReadAllText(file, 64u << 20);
        if (!bytes) {
            return "cannot read " + file.string();
        }
        server.Set(path, Route::Ok(*bytes, ContentTypeOf(file)));
    } else if (what == "text" && need(3)) {
        server.Set(path, Route::Ok(l.args[2], "application/json"));
    } else if (what == "status" && need(3) && scenario::ParseInt(l.args[2], number)) {
        server.Set(path, Route::Status(number));
    } else if (what == "stall" && need(2)) {
        server.Set(path, Route::Of(Behaviour::Stall));
    } else if (what == "drip" && need(3) && scenario::ParseInt(l.args[2], number)) {
        // The body is 4096 spaces, so the rate decides how long the transfer lasts: at 1024 bytes
        // per second it takes about 4 seconds.
        server.Set(path, Route::Drip(std::string(4096, ' '), number));
    } else if (what == "endless" && need(2)) {
        server.Set(path, Route::Of(Behaviour::Endless));
    } else if (what == "redirect" && need(3)) {
        server.Set(path, Route::Redirect(l.args[2]));
    } else if (what == "reset" && need(2)) {
        server.Set(path, Route::Of(Behaviour::Reset));
    } else {
        return std::string("usage: ") + usage;
    }
    return "";
}

ScenarioCommand web("web", ServeCommand);

ScenarioCommand expectRequest("expect-request", [](ScenarioRunner&, const Line& l) -> std::string {
    int count = 0;
    if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], count)) {
        return "usage: expect-request PATH N";
    }
    // The count must match exactly, so an N of 0 checks that the path was not requested.
    int actual = Server()->RequestCount(l.args[0]);
    return actual == count ? "" : l.args[0] + " was requested " + std::to_string(actual) + " times";
});

// The name is lowered before the lookup, so a script may write "Content-Type" or "content-type".
// It is taken by value because it is changed here. The present flag tells a header sent with an
// empty value from one that was not sent.
std::string HeaderOf(const std::string& path, std::string name, bool& present) {
    for (char& c : name) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto headers = Server()->LastHeaders(path);
    auto it = headers.find(name);
    present = it != headers.end();
    return present ? it->second : "";
}

ScenarioCommand expectHeader("expect-header", [](ScenarioRunner&, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 3, "expect-header PATH \"NAME\" \"VALUE\""); !e.empty()) {
        return e;
    }
    bool present = false;
    std::string value = HeaderOf(l.args[0], l.args[1], present);
    if (!present) {
        return "the last request to " + l.args[0] + " had no header " + l.args[1];
    }
    // Unlike the name, the value is compared exactly, including its case.
    return value == l.args[2] ? "" : l.args[1] + " was \"" + value + "\"";
});

ScenarioCommand
    expectNoHeader("expect-no-header", [](ScenarioRunner&, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 2, "expect-no-header PATH \"NAME\""); !e.empty()) {
            return e;
        }
        bool present = false;
        std::string value = HeaderOf(l.args[0], l.args[1], present);
        // A header sent with an empty value still counts as sent and fails the check.
        return present ? l.args[1] + " was sent: \"" + value + "\"" : "";
    });

ScenarioCommand expectFile("expect-file", [](ScenarioRunner&, const Line& l) -> std::string {
    if (l.args.size() != 2 || (l.args[1] != "exists" && l.args[1] != "absent")) {
        return "usage: expect-file RELPATH exists|absent";
    }
    bool exists = Files::Exists(Application::persistentDataPath() / l.args[0]);
    // One comparison covers both words: a missing file with "absent" gives false == false and
    // passes, while a missing file with "exists" gives false == true and fails.
    if (exists == (l.args[1] == "exists")) {
        return "";
    }
    return l.args[0] + (exists ? " exists" : " is absent");
});

ScenarioCommand
    expectFileText("expect-file-text", [](ScenarioRunner&, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 2, "expect-file-text RELPATH \"TEXT\""); !e.empty()) {
            return e;
        }
        auto text = Files::ReadAllText(Application::persistentDataPath() / l.args[0], 16u << 20);
        if (!text) {
            return l.args[0] + " cannot be read";
        }
        // The whole text is compared, but the message quotes at most its first 200 bytes to stay
        // readable.
        return *text == l.args[1] ? "" : l.args[0] + " holds \"" + text->substr(0, 200) + "\"";
    });

ScenarioCommand clockCommand("clock", [](ScenarioRunner&, const Line& l) -> std::string {
    // Zeroed first, because strptime fills in only the fields its format names.
    std::tm tm{};
    if (l.args.size() != 1 || !strptime(l.args[0].c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) {
        return "usage: clock \"YYYY-MM-DDTHH:MM:SSZ\"";
    }
    // timegm reads the fields as UTC, whatever the machine's time zone. Setting elapsed back to 0
    // makes a second "clock" line start from its own time, without what the first one had
    // gathered.
    scriptClock = {true, timegm(&tm), 0};
    // Applied at once, so the new time holds even before the next frame starts.
    Time::SetUtcOverride(scriptClock.base);
    return "";
});

ScenarioCommand installed("installed", [](ScenarioRunner&, const Line& l) -> std::string {
    if (auto e = scenario::NeedArgs(l, 1, "installed \"PACKAGE\""); !e.empty()) {
        return e;
    }
    // Through the desktop's own list, so a script answers the query the way a player's folder does.
    std::ofstream list(Application::persistentDataPath() / Application::kInstalledPackagesFile,
                       std::ios::app);
    // Append mode keeps the packages named earlier, one per line, and creates the file if there is
    // none. If it could not be opened, this write does nothing and the test below reports it.
    list << l.args[0] << '\n';
    return list ? "" : "cannot write to the data folder's list of installed packages";
});

} // namespace
} // namespace cd
