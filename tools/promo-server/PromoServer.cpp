// citydrive-promo-server: a local stand-in for the publisher's service and the catalogue's
// download address, serving the sample content of tools/make_promo_content.py, so the game's
// promotions can be seen working without any outside server.
//
//   build/citydrive-promo-server [--port 8720] [--content DIR]
//
// The game's build settings point at http://127.0.0.1:8720 by default.

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The port and the content folder can be changed on the command line; the two keys have no option
// and keep these values.
struct Options {
    int port = 8720;
    fs::path content = CD_PROMO_CONTENT_DIR;
    std::string sessionKey = "local-session-key";
    std::string serviceKey = "local-crosspromo-key";
};

// Binary mode keeps pictures byte for byte. When the file cannot be opened, out is left as it was.
bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" ends after one pass. The searched text must not be empty, since
// an empty one is found at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The file under the content folder a request path names, or empty when it would leave it.
fs::path ContentFile(const fs::path& root, const std::string& path) {
    // relative_path() drops the leading slash; joined with it, the request path would replace the
    // root instead of extending it. weakly_canonical resolves ".." and links, and accepts a file
    // that does not exist, which Serve then answers with a 404.
    fs::path candidate = fs::weakly_canonical(root / fs::path(path).relative_path());
    fs::path base = fs::weakly_canonical(root);
    auto [rootEnd, _] = std::mismatch(base.begin(), base.end(), candidate.begin());
    return rootEnd == base.end() ? candidate : fs::path();
}

// Goes by the extension alone, in lower case as written; any other ending is sent as plain text.
const char* TypeOf(const fs::path& file) {
    std::string ext = file.extension().string();
    return ext == ".json" ? "application/json" : ext == ".png" ? "image/png" : "text/plain";
}

// Sends every GET through Answer, which checks the key where one is needed, answers the tracking
// calls itself and leaves the rest to Serve as files of the content folder.
class PromoServer {
public:
    explicit PromoServer(Options options)
        : o_(std::move(options)), base_("http://127.0.0.1:" + std::to_string(o_.port)) {
        // The handler keeps this, so the object has to stay in place for as long as the server
        // listens.
        server_.Get(".*",
                    [this](const httplib::Request& q, httplib::Response& r) { Answer(q, r); });
    }

    // Blocks while the server runs; false means that it could not listen, for instance because the
    // port is taken.
    bool Run() {
        std::printf("citydrive-promo-server: serving %s on %s\n", o_.content.string().c_str(),
                    base_.c_str());
        // The call below does not return while serving, so without the flush the greeting could
        // sit in the buffer when the output is not a terminal.
        std::fflush(stdout);
        return server_.listen("127.0.0.1", o_.port);
    }

private:
    void Answer(const httplib::Request& q, httplib::Response& r) {
        const std::string& path = q.path;
        std::printf("GET %s\n", path.c_str());
        // HasKey has already filled in the 401 answer when it returns false, so returning is all
        // that is left to do.
        if (path == "/api/StartSession" && !HasKey(q, o_.sessionKey, r)) {
            return;
        }
        // rfind with position 0 matches at the start only, which makes this a prefix test. The
        // whole branch needs the service key, whether the call is tracked or served from a file.
        if (path.rfind("/crosspromo/", 0) == 0) {
            if (!HasKey(q, o_.serviceKey, r)) {
                return;
            }
            // Tracking calls have no file behind them: they are logged and get an empty JSON
            // object.
            if (path == "/crosspromo/TrackImpression" || path == "/crosspromo/TrackClick") {
                // Skips the 12 characters of "/crosspromo/", so the log shows just TrackImpression
                // or TrackClick.
                std::printf("  %s campaign=%s creative=%s app=%s\n", path.c_str() + 12,
                            q.get_header_value("campaign").c_str(),
                            q.get_header_value("creative").c_str(),
                            q.get_header_value("cp-store-appid").c_str());
                r.set_content("{}", "application/json");
                return;
            }
        }
        // A path without a dot names a service call and is answered from a JSON file:
        // "/api/StartSession" reads api/StartSession.json, while "/icon.png" stays as it is.
        Serve(path.find('.') == std::string::npos ? path + ".json" : path, r);
        std::fflush(stdout);
    }

    // The session and service keys are checked, never printed.
    bool HasKey(const httplib::Request& q, const std::string& key, httplib::Response& r) {
        // A header that was not sent reads as an empty string, so it is refused in the same way as
        // a wrong key.
        if (q.get_header_value("x-functions-key") == key) {
            return true;
        }
        std::printf("  refused: wrong or missing key\n");
        r.status = 401;
        r.set_content("{}", "application/json");
        return false;
    }

    void Serve(const std::string& path, httplib::Response& r) {
        fs::path file = ContentFile(o_.content, path);
        std::string body;
        // A path outside the folder, a folder, a missing file and an unreadable one all end in the
        // same 404. The checks run from left to right, so the file is opened only once it is known
        // to be a regular one.
        if (file.empty() || !fs::is_regular_file(file) || !ReadFile(file, body)) {
            r.status = 404;
            r.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        if (file.extension() == ".json") {
            // Lets the sample JSON name this server without knowing the port: "$BASE/icon.png"
            // becomes an address on the port in use. Other files are left alone, since a
            // replacement inside a picture would damage it.
            ReplaceAll(body, "$BASE", base_);
        }
        r.set_content(body, TypeOf(file));
    }

    // Must stay declared before base_, which is built from the port in it.
    Options o_;
    std::string base_;
    httplib::Server server_;
};

} // namespace

// Exit code 2 means a wrong command line, 1 a missing content folder or a port that cannot be
// listened on.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the usage message.
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--content" && i + 1 < argc) {
            options.content = argv[++i];
        } else {
            std::fprintf(stderr, "usage: citydrive-promo-server [--port N] [--content DIR]\n");
            return 2;
        }
    }
    if (!fs::is_directory(options.content)) {
        std::fprintf(stderr, "citydrive-promo-server: no content folder %s\n",
                     options.content.string().c_str());
        return 1;
    }
    PromoServer server(options);
    if (!server.Run()) {
        std::fprintf(stderr, "citydrive-promo-server: cannot listen on 127.0.0.1:%d\n",
                     options.port);
        return 1;
    }
    return 0;
}
